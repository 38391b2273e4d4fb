// Host services on POSIX, and the same services over memory for in-process runs.
#include "driver/host.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace quindle {
namespace {

// Gives the compiler numbered text files, a console with line editing and an orderly exit, either
// over POSIX descriptors or over memory that the caller supplies. Both kinds share the same
// HostFile records, and in_memory decides at the lowest level where bytes come from and go to.
// Reading climbs from raw_byte through get_text_char, which settles line ends and Ctrl-Z, to the
// line readers; writing fills a buffer that flush empties. The console records are set up on first
// use. An ordinary exit goes through exit_program, which empties the buffers and restores the
// terminal before it ends the process or jumps back into run_in_memory.
constexpr int no_pushback = -2;
constexpr std::size_t buffer_size = 16384;

// One open file or console stream. Reads and writes go through the buffer;
// a memory file is read straight from its bytes.
struct HostFile {
    bool open = false;
    bool writing = false;
    // Sticky: once set, later output to this file is discarded, and the write and close calls
    // return -1 until the record is reset.
    bool failed = false;
    bool at_end = false;    // Ctrl-Z or the end of the data was met
    bool after_cr = false;  // the last byte read was CR: a following LF is part of that line end
    bool is_output_file = false;
    int fd = -1;
    const unsigned char* memory = nullptr;
    std::size_t memory_size = 0;
    std::size_t memory_pos = 0;
    // Holds one character already taken from the text. The empty mark is -2 because 0 to 255 are
    // bytes and -1 is the end of the text.
    int pushback = no_pushback;
    // For writing, fill counts the bytes waiting in the buffer. For reading, fill is the size of
    // the last block and pos the next byte in it, so pos == fill means a new block is needed.
    std::size_t fill = 0;
    std::size_t pos = 0;
    std::array<unsigned char, buffer_size> buffer{};
};

// The compiler never holds more than three files of its own at once.
constexpr int max_files = 8;
std::array<HostFile, max_files> files;
HostFile console_in;
HostFile console_out;
HostFile console_err;

bool in_memory = false;
MemoryHost memory_host;
std::jmp_buf memory_exit;
// Kept outside run_in_memory because a local changed after setjmp has no dependable value once
// longjmp returns.
int memory_status = 0;

bool terminal_checked = false;
bool input_is_terminal = false;
// True only while saved_terminal holds settings that still have to be put back.
bool terminal_raw = false;
termios saved_terminal{};

// Leaves the buffer's bytes alone, since with fill and pos at 0 none of them count. It neither
// flushes nor closes, so both must be done before it.
void reset_file(HostFile& f) {
    f.open = false;
    f.writing = false;
    f.failed = false;
    f.at_end = false;
    f.after_cr = false;
    f.is_output_file = false;
    f.fd = -1;
    f.memory = nullptr;
    f.memory_size = 0;
    f.memory_pos = 0;
    f.pushback = no_pushback;
    f.fill = 0;
    f.pos = 0;
}

// Tells the streams apart by address: whatever is not one of the two console outputs counts as the
// output file.
HostStream stream_of(const HostFile& f) {
    if (&f == &console_out) return HostStream::standard_output;
    if (&f == &console_err) return HostStream::standard_error;
    return HostStream::output_file;
}

void flush(HostFile& f) {
    if (f.fill == 0) return;
    // The bytes are dropped after a failure, but fill must still return to 0, because put_byte
    // relies on flush to make room.
    if (f.failed) {
        f.fill = 0;
        return;
    }
    if (in_memory) {
        bool ok = memory_host.sink == nullptr ||
                  memory_host.sink(memory_host.context, stream_of(f), f.buffer.data(), f.fill);
        // A sink that refuses console text does not mark the stream as failed; only a refusal of
        // output file bytes does. Without a sink the bytes are discarded and count as written.
        if (!ok && f.is_output_file) f.failed = true;
    } else {
        std::size_t done = 0;
        while (done < f.fill) {
            // write may take only part of the block, so the loop goes on from done; a call
            // interrupted by a signal is simply repeated.
            ssize_t n = ::write(f.fd, f.buffer.data() + done, f.fill - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                f.failed = true;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
    }
    f.fill = 0;
}

void put_byte(HostFile& f, unsigned char b) {
    if (f.fill == f.buffer.size()) flush(f);
    f.buffer[f.fill++] = b;
}

// Writes with the host's text convention: a newline becomes CR LF.
void put_text_char(HostFile& f, int c) {
    if (c == '\n') {
        for (const char* end = host_line_end; *end != 0; ++end) put_byte(f, static_cast<unsigned char>(*end));
    } else {
        put_byte(f, static_cast<unsigned char>(c));
    }
}

// The next raw byte, or -1 at the end of the data (or on a read error).
int raw_byte(HostFile& f) {
    // The console is tested by address as well, because its memory may be null when a run supplies
    // no input; the size of 0 then gives -1 at once instead of a read from the real descriptor.
    if (f.memory != nullptr || (in_memory && &f == &console_in)) {
        if (f.memory_pos >= f.memory_size) return -1;
        return f.memory[f.memory_pos++];
    }
    if (f.pos == f.fill) {
        ssize_t n;
        do {
            n = ::read(f.fd, f.buffer.data(), f.buffer.size());
        } while (n < 0 && errno == EINTR);
        if (n <= 0) return -1;
        f.fill = static_cast<std::size_t>(n);
        f.pos = 0;
    }
    return f.buffer[f.pos++];
}

// Reads with the host's text convention. A file's text ends for good at
// Ctrl-Z; on the console a Ctrl-Z ends only the line being read.
int get_text_char(HostFile& f, bool end_is_final) {
    if (f.pushback != no_pushback) {
        int c = f.pushback;
        f.pushback = no_pushback;
        return c;
    }
    if (f.at_end) return -1;
    for (;;) {
        int b = raw_byte(f);
        if (b < 0) {
            f.at_end = end_is_final;
            return -1;
        }
        // The newline is handed out at the CR, without waiting to see whether an LF follows; the
        // next call swallows that LF. The bytes a CR LF LF b thus read as a, newline, newline, b.
        if (b == '\r') {
            f.after_cr = true;
            return '\n';
        }
        bool follows_cr = f.after_cr;
        f.after_cr = false;
        if (b == '\n') {
            if (follows_cr) continue;
            return '\n';
        }
        if (b == 26) {
            f.at_end = end_is_final;
            return -1;
        }
        // Bytes above 127 are delivered as their value; the scanner keeps
        // their low 7 bits, so a stray non-ASCII byte never ends the text.
        return b;
    }
}

// The bytes that the text convention delivers unchanged.
constexpr std::array<bool, 256> ordinary_bytes = [] {
    std::array<bool, 256> table{};
    // Zero is left out because read_file_line stops at it, and the others because get_text_char
    // has to interpret them.
    for (int b = 0; b < 256; ++b) table[static_cast<std::size_t>(b)] = b != 0 && b != '\n' && b != '\r' && b != 26;
    return table;
}();

inline bool is_ordinary_byte(unsigned char b) { return ordinary_bytes[b]; }

// Handles are the slot number plus 1, which leaves 0 free to mean a failed open. A handle out of
// range or already closed gives null.
HostFile* file_of(int handle) {
    if (handle < 1 || handle > max_files) return nullptr;
    HostFile& f = files[static_cast<std::size_t>(handle - 1)];
    return f.open ? &f : nullptr;
}

void restore_terminal() {
    if (terminal_raw) {
        // TCSADRAIN lets pending output finish first and, unlike TCSAFLUSH, keeps keys typed
        // ahead.
        tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_terminal);
        terminal_raw = false;
    }
}

extern "C" void leave_on_signal(int sig) {
    restore_terminal();
    // With the default action back in place, raising the signal again ends the process by that
    // signal, so its parent sees the true cause.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

bool stdin_is_terminal() {
    // Stands before the cached answer, so an in-memory run neither examines the real terminal nor
    // installs signal handlers.
    if (in_memory) return false;
    if (!terminal_checked) {
        terminal_checked = true;
        input_is_terminal = isatty(STDIN_FILENO) != 0;
        if (input_is_terminal) {
            std::signal(SIGTERM, leave_on_signal);
            std::signal(SIGHUP, leave_on_signal);
            std::signal(SIGQUIT, leave_on_signal);
        }
    }
    return input_is_terminal;
}

void enter_raw_mode() {
    if (tcgetattr(STDIN_FILENO, &saved_terminal) != 0) return;
    termios raw = saved_terminal;
    // Without ICANON keys arrive one by one, without ECHO the editor prints them itself, and
    // without ISIG Ctrl-C arrives as byte 3 instead of a signal.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    // With ICRNL off, Enter arrives as 13 and stays distinct from a line feed, 10, which
    // read_terminal_line treats differently.
    raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // If this or the tcgetattr call fails, terminal_raw stays false and restore_terminal has
    // nothing to undo.
    if (tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) == 0) terminal_raw = true;
}

void echo(const char* text) {
    while (*text != 0) put_byte(console_err, static_cast<unsigned char>(*text++));
}

void echo_char(int c) { put_byte(console_err, static_cast<unsigned char>(c)); }

int read_key() {
    unsigned char b;
    for (;;) {
        ssize_t n = ::read(STDIN_FILENO, &b, 1);
        if (n == 1) return b;
        if (n < 0 && errno == EINTR) continue;
        return -1;
    }
}

// Line input from a terminal, with the editing keys.
void read_terminal_line(char* buffer, int size) {
    enter_raw_mode();
    int length = 0;
    bool full = false;
    for (;;) {
        // Echoed text only sits in the buffer, so it must be sent before the wait for the next
        // key, or the user would type blind.
        flush(console_err);
        int key = read_key();
        if (key < 0) break;
        if (key == 3) {
            restore_terminal();
            exit_program(7);
        }
        if (key == 13) {
            echo("\r\n");
            break;
        }
        // A line feed is shown but neither ends the answer nor is stored in it.
        if (key == 10) {
            echo("\r\n");
            continue;
        }
        if (key == 26) {
            if (!full) echo_char(26);
            break;
        }
        // Keys typed after the answer is full are dropped up to the Enter
        // that ends it, so they cannot answer the next question.
        if (full) continue;
        if (key == 8 || key == 127) {
            if (length > 0) {
                --length;
                echo("\b \b");
            }
        } else if (key == 24) {
            // Ctrl-X wipes the whole answer, one screen cell for each stored character.
            for (; length > 0; --length) echo("\b \b");
        } else {
            echo_char(key);
            buffer[length++] = static_cast<char>(key);
            // With a size of 4, the third key brings length to 3 and sets full, leaving buffer[3]
            // for the closing zero.
            if (length >= size - 1) full = true;
        }
    }
    flush(console_err);
    restore_terminal();
    buffer[length] = 0;
}

void finish_all_files() {
    for (HostFile& f : files) {
        if (f.open) {
            if (f.writing) flush(f);
            if (!in_memory && f.fd >= 0) ::close(f.fd);
            reset_file(f);
        }
    }
    // The console comes last and stays open; only its waiting text is sent.
    flush(console_out);
    flush(console_err);
}

void set_up_console() {
    reset_file(console_in);
    reset_file(console_out);
    reset_file(console_err);
    console_in.open = true;
    console_in.fd = STDIN_FILENO;
    console_out.open = true;
    console_out.writing = true;
    console_out.fd = STDOUT_FILENO;
    console_err.open = true;
    console_err.writing = true;
    console_err.fd = STDERR_FILENO;
    // Reads memory_host, so run_in_memory has to store the host before it calls this function.
    if (in_memory) {
        console_in.memory = memory_host.console_input;
        console_in.memory_size = memory_host.console_input_size;
    }
}

bool console_ready = false;
void (*before_exit)() = nullptr;

void ensure_console() {
    if (!console_ready) {
        set_up_console();
        console_ready = true;
    }
}

}  // namespace

void read_console_line(char* buffer, int size) {
    ensure_console();
    if (size <= 0) return;
    // Console output is buffered, so a question must be sent out before the program waits for its
    // answer.
    flush(console_out);
    if (stdin_is_terminal()) {
        read_terminal_line(buffer, size);
        return;
    }
    int length = 0;
    for (;;) {
        // Passing false keeps at_end clear, so a Ctrl-Z ends this answer and the next call can
        // still read on. An end of input yields an empty string, just like a blank line.
        int c = get_text_char(console_in, false);
        if (c < 0 || c == '\n') break;
        // Characters beyond the buffer are dropped up to the end of the line.
        if (length < size - 1) buffer[length++] = static_cast<char>(c);
    }
    buffer[length] = 0;
}

void write_console_char(int c) {
    ensure_console();
    put_text_char(console_out, c);
}

int open_file(const char* name, const char* mode) {
    ensure_console();
    bool writing = mode[0] == 'w';
    int slot = -1;
    for (int i = 0; i < max_files; ++i) {
        if (!files[static_cast<std::size_t>(i)].open) {
            slot = i;
            break;
        }
    }
    if (slot < 0) return 0;
    HostFile& f = files[static_cast<std::size_t>(slot)];
    reset_file(f);
    if (in_memory) {
        const MemoryFile* found = nullptr;
        for (int i = 0; i < memory_host.file_count; ++i) {
            // The search does not stop at a match, so the last of several entries with the same
            // name counts.
            if (std::strcmp(memory_host.files[i].name, name) == 0) found = &memory_host.files[i];
        }
        if (writing) {
            // An entry without data stands for a file that cannot be opened, in either mode. A
            // name not in the list can still be written, as its bytes go to the sink.
            if (found != nullptr && found->data == nullptr) return 0;
        } else {
            if (found == nullptr || found->data == nullptr) return 0;
            f.memory = found->data;
            f.memory_size = found->size;
        }
    } else {
        // O_TRUNC empties an existing file at the moment it is opened, before anything is written.
        int fd = writing ? ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666) : ::open(name, O_RDONLY);
        if (fd < 0) return 0;
        struct stat info{};
        // A folder, or anything else that is not a plain file or a device,
        // cannot be read as text; treat it as a file that does not open.
        if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
            ::close(fd);
            return 0;
        }
        f.fd = fd;
    }
    // Set only after every failing return, so an open that fails leaves the slot free.
    f.open = true;
    f.writing = writing;
    f.is_output_file = writing;
    return slot + 1;
}

int read_file_char(int handle) {
    HostFile* f = file_of(handle);
    if (f == nullptr || f->writing) return -1;
    return get_text_char(*f, true);
}

// Fills dest with at most capacity characters, adds no closing zero and returns the count; how
// tells why it stopped. With a capacity of 4, the line abcdef gives abcd and full, then ef and
// newline. A line of exactly four characters gives newline at once, because the character after it
// is looked at before full is reported. A bad handle returns 0 with end_of_text.
int read_file_line(int handle, char* dest, int capacity, LineEnd& how) {
    HostFile* f = file_of(handle);
    how = LineEnd::end_of_text;
    if (f == nullptr || f->writing) return 0;
    int n = 0;
    for (;;) {
        // Runs of ordinary characters are copied straight from the bytes at
        // hand; line ends, Ctrl-Z, 0 and a refill take the general path.
        if (f->pushback == no_pushback && !f->at_end) {
            const unsigned char* at;
            const unsigned char* end;
            if (f->memory != nullptr) {
                at = f->memory + f->memory_pos;
                end = f->memory + f->memory_size;
            } else {
                at = f->buffer.data() + f->pos;
                end = f->buffer.data() + f->fill;
            }
            const unsigned char* start = at;
            // Clips the run to the room left in dest.
            if (end - at > capacity - n) end = at + (capacity - n);
            char* out = dest + n;
            while (at < end && is_ordinary_byte(*at)) *out++ = static_cast<char>(*at++);
            n = static_cast<int>(out - dest);
            if (at != start) {
                // An ordinary byte now separates an earlier CR from whatever follows, so a later
                // LF is a line end of its own and must not be swallowed.
                f->after_cr = false;
                if (f->memory != nullptr) {
                    f->memory_pos += static_cast<std::size_t>(at - start);
                } else {
                    f->pos += static_cast<std::size_t>(at - start);
                }
            }
        }
        int c = get_text_char(*f, true);
        if (c <= 0) return n;
        if (c == '\n') {
            how = LineEnd::newline;
            return n;
        }
        if (n == capacity) {
            // This character is already consumed from the file, so it is kept for the next call,
            // which delivers it first.
            f->pushback = c;
            how = LineEnd::full;
            return n;
        }
        dest[n++] = static_cast<char>(c);
    }
}

int write_file_char(int c, int handle) {
    HostFile* f = file_of(handle);
    if (f == nullptr || !f->writing) return -1;
    put_text_char(*f, c);
    // A failure shows only once a full buffer is flushed, so a good result here does not prove
    // that the byte was written; close_file gives the final word.
    return f->failed ? -1 : c;
}

// Copies the bytes as they are: a newline is not turned into host_line_end here, unlike in
// write_file_char. A negative n writes nothing.
int write_file_bytes(const char* data, int n, int handle) {
    HostFile* f = file_of(handle);
    if (f == nullptr || !f->writing) return -1;
    std::size_t left = n > 0 ? static_cast<std::size_t>(n) : 0;
    while (left != 0) {
        if (f->fill == f->buffer.size()) flush(*f);
        std::size_t run = std::min(left, f->buffer.size() - f->fill);
        std::memcpy(f->buffer.data() + f->fill, data, run);
        f->fill += run;
        data += run;
        left -= run;
    }
    return f->failed ? -1 : 0;
}

int close_file(int handle) {
    HostFile* f = file_of(handle);
    if (f == nullptr) return -1;
    if (f->writing) flush(*f);
    // Saved before reset_file clears the flag. The slot is released even when the close fails, so
    // the handle is no longer valid either way.
    bool failed = f->failed;
    if (!in_memory && f->fd >= 0 && ::close(f->fd) != 0 && f->writing) failed = true;
    reset_file(*f);
    return failed ? -1 : 0;
}

void call_before_exit(void (*routine)()) { before_exit = routine; }

void exit_program(int status) {
    ensure_console();
    if (before_exit != nullptr) {
        void (*routine)() = before_exit;
        // Cleared before the call, so a routine that itself ends in exit_program does not start
        // again without end. It runs while the files are still open.
        before_exit = nullptr;
        routine();
    }
    // Keeps the low 8 bits, as a process status does: 256 becomes 0 and prints no message. The
    // largest value, 255, needs three digits.
    status &= 255;
    if (status != 0) {
        echo("\aExit Code: ");
        char digits[4];
        int n = 0;
        int v = status;
        do {
            // Digits come out lowest first, so 255 is stored as 5, 5, 2 and printed from the back.
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        while (n > 0) echo_char(digits[--n]);
        echo("\r\n");
    }
    // Must come before _Exit, which runs no destructors or exit handlers, and after the message
    // above, which is still in the buffer.
    finish_all_files();
    restore_terminal();
    if (in_memory) {
        memory_status = status;
        // Lands at the setjmp in run_in_memory. C++ leaves the jump undefined if it skips
        // destructors that do real work, so the frames in between should hold no such locals.
        std::longjmp(memory_exit, 1);
    }
    std::_Exit(status);
}

int run_in_memory(const MemoryHost& host, void (*body)()) {
    for (HostFile& f : files) reset_file(f);
    in_memory = true;
    // Copies only the structure; the names, data and context it points to must last until the run
    // ends.
    memory_host = host;
    set_up_console();
    console_ready = true;
    memory_status = 0;
    // The first pass gives 0 and runs the body; the jump from exit_program returns here with 1 and
    // skips it. A body that simply returns takes the same way out, with status 0.
    if (setjmp(memory_exit) == 0) {
        body();
        exit_program(0);
    }
    in_memory = false;
    // Makes the next console use outside memory set up the streams again on the real descriptors.
    console_ready = false;
    return memory_status;
}

}  // namespace quindle
