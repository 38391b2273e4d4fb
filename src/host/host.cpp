// Host services on POSIX, and the same services over memory for in-process runs.
#include "host/host.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <climits>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace quindle {
namespace {

constexpr int no_pushback = -2;
constexpr std::size_t buffer_size = 16384;
using FileBuffer = std::array<unsigned char, buffer_size>;

// The compiler holds its output files and, while it preprocesses C89
// source, the main file and up to 16 include files inside each other; the
// three console streams come after them.
constexpr int max_files = 24;
constexpr std::size_t console_slots = 3;

// The buffers lie apart from the files' states, in storage that starts as
// zero: a buffer takes memory only once its file is used, and looking over
// the states of all files touches none of them.
std::array<FileBuffer, max_files + console_slots> buffers;

// One open file or console stream. Reads and writes go through the buffer;
// a memory file is read straight from its bytes.
struct HostFile {
    bool open = false;
    bool writing = false;
    bool failed = false;
    bool at_end = false;    // Ctrl-Z or the end of the data was met
    bool after_cr = false;  // the last byte read was CR: a following LF is part of that line end
    bool is_output_file = false;
    bool in_background = false;  // written by the background writer
    bool empty_first = false;    // an existing file, emptied before its first byte
    bool created = false;        // made by create_file: kept or dropped at its end
    bool anonymous = false;      // created without a name (O_TMPFILE), linked when kept
    bool in_place = false;       // created file written straight to its target
    bool standard_stream = false;  // the process's standard input or output, never closed
    bool has_identity = false;   // device and inode of the file being written
    dev_t device{};
    ino_t inode{};
    const char* memory_name = nullptr;  // an in-memory created file's target
    int fd = -1;
    const unsigned char* memory = nullptr;
    std::size_t memory_size = 0;
    std::size_t memory_pos = 0;
    int pushback = no_pushback;
    std::size_t fill = 0;
    std::size_t pos = 0;
    FileBuffer* buffer = nullptr;
};

template <std::size_t... slot>
constexpr std::array<HostFile, sizeof...(slot)> files_with_buffers(std::index_sequence<slot...>) {
    return {HostFile{.buffer = &buffers[slot]}...};
}

std::array<HostFile, max_files> files = files_with_buffers(std::make_index_sequence<max_files>{});
HostFile console_in{.buffer = &buffers[max_files]};
HostFile console_out{.buffer = &buffers[max_files + 1]};
HostFile console_err{.buffer = &buffers[max_files + 2]};

bool in_memory = false;
MemoryHost memory_host;
std::jmp_buf memory_exit;
int memory_status = 0;

// The system's error number of the last failure, for failure_reason.
int last_error = 0;

ConsoleRoute console_route = ConsoleRoute::standard_output;
bool exit_code_shown = true;

bool terminal_checked = false;
bool input_is_terminal = false;
bool terminal_raw = false;
termios saved_terminal{};

void reset_file(HostFile& f) {
    f.open = false;
    f.writing = false;
    f.failed = false;
    f.at_end = false;
    f.after_cr = false;
    f.is_output_file = false;
    f.in_background = false;
    f.empty_first = false;
    f.created = false;
    f.anonymous = false;
    f.in_place = false;
    f.standard_stream = false;
    f.has_identity = false;
    f.memory_name = nullptr;
    f.fd = -1;
    f.memory = nullptr;
    f.memory_size = 0;
    f.memory_pos = 0;
    f.pushback = no_pushback;
    f.fill = 0;
    f.pos = 0;
}

HostStream stream_of(const HostFile& f) {
    if (&f == &console_out || (f.standard_stream && f.writing)) return HostStream::standard_output;
    if (&f == &console_err) return HostStream::standard_error;
    return HostStream::output_file;
}

// Writes size bytes to a file descriptor. Returns false when the system
// refuses them.
bool write_all(int fd, const unsigned char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// An output file on disk is written beside the compilation: the bytes are
// gathered in large blocks, and a thread of its own hands each full block
// to the system, so that the kernel's work of storing them overlaps the
// compiler's. Three blocks take turns: the compiler fills one while the
// thread writes the others. A failed write shows at the next block handed
// over, or when the file is closed.
//
// An existing file keeps its contents until the compiler writes to it: the
// thread empties it, as opening it for writing promises, just before it
// writes the first block, down to its first byte, which that block then
// overwrites. Emptying a file completely makes the file system (ext4) flush
// it to disk when it is closed, and the next run's emptying then waits for
// the disk: cutting it to one byte costs neither. A file to which nothing
// was written is left as it was.
namespace background {

constexpr std::size_t block_size = 131072;
constexpr int block_count = 3;

std::array<std::array<unsigned char, block_size>, block_count> blocks;
std::array<std::size_t, block_count> sizes{};
int filling = 0;       // the block the compiler fills
std::size_t fill = 0;  // bytes in it
int fd = -1;
bool running = false;
bool emptying = false;  // the file had contents when it was opened
std::atomic<bool> failed{false};
std::atomic<int> failure{0};  // the system's error number of the failure
sem_t filled;   // counts blocks handed to the thread
sem_t emptied;  // counts blocks the thread has given back
pthread_t thread;

void wait(sem_t& semaphore) {
    while (sem_wait(&semaphore) != 0) {
    }
}

void fail() {
    failure.store(errno, std::memory_order_relaxed);
    failed.store(true, std::memory_order_relaxed);
}

extern "C" void* write_blocks(void*) {
    for (int block = 0;; block = (block + 1) % block_count) {
        wait(filled);
        std::size_t size = sizes[static_cast<std::size_t>(block)];
        // A block of no bytes ends the file.
        if (size == 0) return nullptr;
        if (emptying) {
            emptying = false;
            if (ftruncate(fd, 1) != 0) fail();
        }
        if (!failed.load(std::memory_order_relaxed) && !write_all(fd, blocks[static_cast<std::size_t>(block)].data(), size)) {
            fail();
        }
        sem_post(&emptied);
    }
}

// Takes the file over; false when no thread can be started, and the file
// is then emptied and written the ordinary way.
bool start(int descriptor, const struct stat& info) {
    if (running) return false;
    if (sem_init(&filled, 0, 0) != 0) return false;
    if (sem_init(&emptied, 0, block_count - 1) != 0) {
        sem_destroy(&filled);
        return false;
    }
    fd = descriptor;
    filling = 0;
    fill = 0;
    failed.store(false);
    failure.store(0);
    emptying = S_ISREG(info.st_mode) && info.st_size > 0;
    if (pthread_create(&thread, nullptr, write_blocks, nullptr) != 0) {
        sem_destroy(&filled);
        sem_destroy(&emptied);
        return false;
    }
    running = true;
    return true;
}

// Hands the block being filled to the thread (size 0 tells it to stop),
// then waits until the next block is free to be filled.
void hand_over(std::size_t size) {
    sizes[static_cast<std::size_t>(filling)] = size;
    sem_post(&filled);
    filling = (filling + 1) % block_count;
    fill = 0;
    wait(emptied);
}

void take(const unsigned char* data, std::size_t size) {
    while (size != 0) {
        std::size_t run = std::min(size, block_size - fill);
        std::memcpy(blocks[static_cast<std::size_t>(filling)].data() + fill, data, run);
        fill += run;
        data += run;
        size -= run;
        if (fill == block_size) hand_over(fill);
    }
}

// Writes out the rest and stops the thread. Returns false when a write
// failed at any time; the error number is then in last_error.
bool finish() {
    if (fill != 0) hand_over(fill);
    sizes[static_cast<std::size_t>(filling)] = 0;
    sem_post(&filled);
    pthread_join(thread, nullptr);
    sem_destroy(&filled);
    sem_destroy(&emptied);
    running = false;
    bool ok = !failed.load();
    if (!ok) last_error = failure.load();
    fd = -1;
    return ok;
}

}  // namespace background

// Hands size bytes to the file's destination at once; a failure is kept
// in the file's state, and nothing more goes out after one.
void send(HostFile& f, const unsigned char* data, std::size_t size) {
    if (f.in_background) {
        if (!f.failed && background::failed.load(std::memory_order_relaxed)) {
            f.failed = true;
            last_error = background::failure.load();
        }
        if (!f.failed) background::take(data, size);
        return;
    }
    if (size == 0 || f.failed) return;
    if (in_memory) {
        bool ok;
        if (f.memory_name != nullptr && memory_host.file_sink != nullptr) {
            ok = memory_host.file_sink(memory_host.context, f.memory_name, data, size);
        } else {
            ok = memory_host.sink == nullptr || memory_host.sink(memory_host.context, stream_of(f), data, size);
        }
        if (!ok && f.is_output_file) {
            f.failed = true;
            last_error = EIO;
        }
        return;
    }
    if (f.empty_first) {
        f.empty_first = false;
        if (ftruncate(f.fd, 0) != 0) {
            last_error = errno;
            f.failed = true;
            return;
        }
    }
    if (!write_all(f.fd, data, size)) {
        last_error = errno;
        f.failed = true;
    }
}

// Closes the file's descriptor, after the background writer has written
// all it holds. Returns false when a write or the close failed.
bool close_descriptor(HostFile& f) {
    bool ok = !f.failed;
    if (f.in_background && !background::finish()) ok = false;
    if (f.fd >= 0 && !f.standard_stream && ::close(f.fd) != 0 && f.writing) ok = false;
    return ok;
}

void flush(HostFile& f) {
    send(f, f.buffer->data(), f.fill);
    f.fill = 0;
}

void put_byte(HostFile& f, unsigned char b) {
    if (f.fill == f.buffer->size()) flush(f);
    (*f.buffer)[f.fill++] = b;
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
    if (f.memory != nullptr || (in_memory && &f == &console_in)) {
        if (f.memory_pos >= f.memory_size) return -1;
        return f.memory[f.memory_pos++];
    }
    if (f.pos == f.fill) {
        ssize_t n;
        do {
            n = ::read(f.fd, f.buffer->data(), f.buffer->size());
        } while (n < 0 && errno == EINTR);
        if (n <= 0) return -1;
        f.fill = static_cast<std::size_t>(n);
        f.pos = 0;
    }
    return (*f.buffer)[f.pos++];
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
    for (int b = 0; b < 256; ++b) table[static_cast<std::size_t>(b)] = b != 0 && b != '\n' && b != '\r' && b != 26;
    return table;
}();

inline bool is_ordinary_byte(unsigned char b) { return ordinary_bytes[b]; }

// How many bytes from at on, before end, the text convention delivers
// unchanged. Where the processor has 16-byte vector compares, sixteen bytes
// are tested at once; no load reaches past end.
std::size_t ordinary_run(const unsigned char* at, const unsigned char* end) {
    const unsigned char* p = at;
#if defined(__SSE2__)
    const __m128i line_feed = _mm_set1_epi8('\n');
    const __m128i carriage_return = _mm_set1_epi8('\r');
    const __m128i control_z = _mm_set1_epi8(26);
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, line_feed), _mm_cmpeq_epi8(bytes, carriage_return)),
                                       _mm_or_si128(_mm_cmpeq_epi8(bytes, control_z), _mm_cmpeq_epi8(bytes, zero)));
        int mask = _mm_movemask_epi8(special);
        if (mask != 0) return static_cast<std::size_t>(p - at) + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        p += 16;
    }
#endif
    while (p < end && is_ordinary_byte(*p)) ++p;
    return static_cast<std::size_t>(p - at);
}

HostFile* file_of(int handle) {
    if (handle < 1 || handle > max_files) return nullptr;
    HostFile& f = files[static_cast<std::size_t>(handle - 1)];
    return f.open ? &f : nullptr;
}

void restore_terminal() {
    if (terminal_raw) {
        tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_terminal);
        terminal_raw = false;
    }
}

// Each file slot's names: the target of a created file (or, in memory,
// the name of a file being written), and the temporary name by which a
// created file exists beside its target until it is kept.
constexpr std::size_t path_room = PATH_MAX + 64;
struct FileNames {
    std::array<char, path_room> target{};
    std::array<char, path_room> temporary{};
    volatile std::sig_atomic_t temporary_exists = 0;
};
std::array<FileNames, max_files> file_names;

FileNames& names_of(const HostFile& f) { return file_names[static_cast<std::size_t>(&f - files.data())]; }

// Safe in a signal handler: unlink is all it calls.
void remove_temporary(FileNames& n) {
    if (n.temporary_exists != 0) {
        ::unlink(n.temporary.data());
        n.temporary_exists = 0;
    }
}

void remove_temporary_files() {
    for (FileNames& n : file_names) remove_temporary(n);
}

extern "C" void leave_on_signal(int sig) {
    remove_temporary_files();
    restore_terminal();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void watch_signals(bool with_interrupt) {
    std::signal(SIGTERM, leave_on_signal);
    std::signal(SIGHUP, leave_on_signal);
    std::signal(SIGQUIT, leave_on_signal);
    if (with_interrupt) std::signal(SIGINT, leave_on_signal);
}

bool stdin_is_terminal() {
    if (in_memory) return false;
    if (!terminal_checked) {
        terminal_checked = true;
        input_is_terminal = isatty(STDIN_FILENO) != 0;
        if (input_is_terminal) watch_signals(false);
    }
    return input_is_terminal;
}

void enter_raw_mode() {
    if (tcgetattr(STDIN_FILENO, &saved_terminal) != 0) return;
    termios raw = saved_terminal;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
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
            for (; length > 0; --length) echo("\b \b");
        } else {
            echo_char(key);
            buffer[length++] = static_cast<char>(key);
            if (length >= size - 1) full = true;
        }
    }
    flush(console_err);
    restore_terminal();
    buffer[length] = 0;
}

void drop(HostFile& f);

// In memory, the end of a created file with a target's name is told to the
// host: whether it was kept.
void end_memory_file(const HostFile& f, bool kept) {
    if (memory_host.file_end != nullptr && f.memory_name != nullptr) {
        memory_host.file_end(memory_host.context, f.memory_name, kept);
    }
}

// Files made by create_file that were not kept are dropped: their targets
// stay as they were.
void finish_all_files() {
    for (HostFile& f : files) {
        if (!f.open) continue;
        if (f.created && !f.in_place) {
            drop(f);
            continue;
        }
        if (f.writing) flush(f);
        if (!in_memory) close_descriptor(f);
        if (in_memory && f.created) end_memory_file(f, !f.failed);
        reset_file(f);
    }
    flush(console_out);
    flush(console_err);
}

HostFile* free_file() {
    for (HostFile& f : files) {
        if (!f.open) {
            reset_file(f);
            return &f;
        }
    }
    last_error = EMFILE;
    return nullptr;
}

int handle_of(const HostFile& f) { return static_cast<int>(&f - files.data()) + 1; }

const MemoryFile* memory_file(const char* name) {
    const MemoryFile* found = nullptr;
    for (int i = 0; i < memory_host.file_count; ++i) {
        if (std::strcmp(memory_host.files[i].name, name) == 0) found = &memory_host.files[i];
    }
    return found;
}

// Copies name into a slot's buffer; false (and ENAMETOOLONG) when it does
// not fit.
bool copy_name(std::array<char, path_room>& to, const char* name) {
    std::size_t n = std::strlen(name);
    if (n + 32 >= to.size()) {
        last_error = ENAMETOOLONG;
        return false;
    }
    std::memcpy(to.data(), name, n + 1);
    return true;
}

// Whether a file that is being written is the one described (on disk) or
// named (in memory).
bool being_written(const struct stat& info) {
    for (const HostFile& f : files) {
        if (f.open && f.writing && f.has_identity && f.device == info.st_dev && f.inode == info.st_ino) return true;
    }
    return false;
}

bool being_written(const char* name) {
    for (const HostFile& f : files) {
        if (f.open && f.writing && f.has_identity && std::strcmp(names_of(f).target.data(), name) == 0) return true;
    }
    return false;
}

void note_identity(HostFile& f, const struct stat& info) {
    f.has_identity = true;
    f.device = info.st_dev;
    f.inode = info.st_ino;
}

// A name beside the target that no file has: the target's own name with
// the process number and a count added.
void name_temporary(HostFile& f) {
    static unsigned count = 0;
    FileNames& n = names_of(f);
    std::size_t length = std::strlen(n.target.data());
    std::memcpy(n.temporary.data(), n.target.data(), length);
    std::snprintf(n.temporary.data() + length, n.temporary.size() - length, ".%ld.%u.tmp", static_cast<long>(getpid()),
                  ++count);
}

// The folder of the target, for a file without a name in it.
void folder_of(const char* path, std::array<char, path_room>& folder) {
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        std::strcpy(folder.data(), ".");
    } else if (slash == path) {
        std::strcpy(folder.data(), "/");
    } else {
        std::size_t n = static_cast<std::size_t>(slash - path);
        std::memcpy(folder.data(), path, n);
        folder[n] = 0;
    }
}

// The signals that remove the temporary files are held while a temporary
// name comes to be, so that the handler never sees a name that is not yet
// (or not) this process's file.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, s);
        pthread_sigmask(SIG_BLOCK, &held, &before_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_{};
};

// A new file with a temporary name beside the target, removed again should
// the process end by a signal before the file is kept.
int open_named_temporary(HostFile& f) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name_temporary(f);
        FileNames& n = names_of(f);
        SignalsHeld held;
        int fd = ::open(n.temporary.data(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            n.temporary_exists = 1;
            return fd;
        }
        last_error = errno;
        if (last_error != EEXIST) break;
    }
    return -1;
}

// The file is made without a name where the system allows it (O_TMPFILE
// and /proc to link it by), so that even a kill leaves nothing behind;
// otherwise it gets a temporary name.
bool unnamed_files_allowed = true;

int open_beside(HostFile& f) {
#if defined(O_TMPFILE)
    if (unnamed_files_allowed && ::access("/proc/self/fd", X_OK) == 0) {
        std::array<char, path_room> folder{};
        folder_of(names_of(f).target.data(), folder);
        int fd = ::open(folder.data(), O_TMPFILE | O_WRONLY, 0666);
        if (fd >= 0) {
            f.anonymous = true;
            return fd;
        }
    }
#endif
    watch_signals(true);
    return open_named_temporary(f);
}

// Gives a file without a name its temporary name, by its /proc link.
bool link_anonymous(HostFile& f) {
    std::array<char, 64> link{};
    std::snprintf(link.data(), link.size(), "/proc/self/fd/%d", f.fd);
    FileNames& n = names_of(f);
    watch_signals(true);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name_temporary(f);
        SignalsHeld held;
        if (::linkat(AT_FDCWD, link.data(), AT_FDCWD, n.temporary.data(), AT_SYMLINK_FOLLOW) == 0) {
            n.temporary_exists = 1;
            return true;
        }
        last_error = errno;
        if (last_error != EEXIST) break;
    }
    return false;
}

void drop(HostFile& f) {
    // Standard output is written as the text comes: what is held of it
    // still goes out, so that a failed compilation shows all it made.
    if (f.standard_stream && f.writing) flush(f);
    if (in_memory) {
        end_memory_file(f, false);
    } else {
        if (f.in_background) background::finish();
        f.in_background = false;
        if (f.fd >= 0 && !f.standard_stream) ::close(f.fd);
        remove_temporary(names_of(f));
    }
    reset_file(f);
}

int create_in_memory(HostFile& f, const char* name) {
    const MemoryFile* found = memory_file(name);
    if (found != nullptr && found->data == nullptr) {
        last_error = EACCES;
        return 0;
    }
    if (!copy_name(names_of(f).target, name)) return 0;
    f.memory_name = names_of(f).target.data();
    f.has_identity = true;
    return 1;
}

// A target that exists and is no plain file is written where it is.
int create_in_place(HostFile& f, const char* name, const struct stat& info) {
    int fd = ::open(name, O_WRONLY);
    if (fd < 0) {
        last_error = errno;
        return 0;
    }
    f.fd = fd;
    f.in_place = true;
    note_identity(f, info);
    return 1;
}

int create_on_disk(HostFile& f, const char* name) {
    struct stat info{};
    bool exists = ::stat(name, &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        last_error = EISDIR;
        return 0;
    }
    if (exists && !S_ISREG(info.st_mode)) return create_in_place(f, name, info);
    if (exists && ::access(name, W_OK) != 0) {
        last_error = errno;
        return 0;
    }
    // Through a symbolic link the file it leads to is replaced, not the link.
    struct stat link_info{};
    std::array<char, PATH_MAX> resolved{};
    bool linked = exists && ::lstat(name, &link_info) == 0 && S_ISLNK(link_info.st_mode) &&
                  ::realpath(name, resolved.data()) != nullptr;
    if (!copy_name(names_of(f).target, linked ? resolved.data() : name)) return 0;
    int fd = open_beside(f);
    if (fd < 0) return 0;
    if (exists) {
        ::fchmod(fd, info.st_mode & 07777);
        note_identity(f, info);
    }
    f.fd = fd;
    struct stat fresh{};
    if (::fstat(fd, &fresh) == 0) f.in_background = background::start(fd, fresh);
    return 1;
}

// An existing regular file and the written one exchange their names, and
// the old one, under the temporary name now, is removed. The target holds
// the old file or the new one at every moment, as with a rename over it;
// but ext4 writes a file renamed over another out to the disk within the
// rename (so that a crash soon after cannot leave it empty), which for a
// large output costs several milliseconds, and an exchange does not ask
// for that. False when the target is no regular file or the file system
// cannot exchange names; the caller renames then.
bool exchange_in_place(const FileNames& n) {
#ifdef RENAME_EXCHANGE
    struct stat target{};
    if (::lstat(n.target.data(), &target) != 0 || !S_ISREG(target.st_mode)) return false;
    if (::renameat2(AT_FDCWD, n.temporary.data(), AT_FDCWD, n.target.data(), RENAME_EXCHANGE) != 0) return false;
    ::unlink(n.temporary.data());
    return true;
#else
    (void)n;
    return false;
#endif
}

// Puts a written file, closed by now, in place of its target.
bool put_in_place(HostFile& f) {
    FileNames& n = names_of(f);
    SignalsHeld held;
    if (exchange_in_place(n)) {
        n.temporary_exists = 0;
        return true;
    }
    if (::rename(n.temporary.data(), n.target.data()) != 0) {
        last_error = errno;
        return false;
    }
    n.temporary_exists = 0;
    return true;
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

namespace {

// The length of the UTF-8 character that starts at text (left bytes at
// most), or 0 when the bytes there are none, or one of the C1 control
// characters, which some terminals obey.
std::size_t utf8_length(const unsigned char* text, std::size_t left) {
    unsigned char b = text[0];
    std::size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    if (n == 0 || n > left) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((text[i] & 0xC0) != 0x80) return 0;
    }
    unsigned char next = text[1];
    bool refused = (b == 0xC2 && next < 0xA0) || (b == 0xE0 && next < 0xA0) || (b == 0xED && next >= 0xA0) ||
                   (b == 0xF0 && next < 0x90) || (b == 0xF4 && next >= 0x90);
    return refused ? 0 : n;
}

// A control character as Clang shows it: <U+001B>.
void put_shown_control(HostFile& to, unsigned char b, bool as_blanks) {
    std::array<char, 12> shown{};
    std::snprintf(shown.data(), shown.size(), "<U+%04X>", b);
    for (const char* c = shown.data(); *c != 0; ++c) put_byte(to, as_blanks ? ' ' : static_cast<unsigned char>(*c));
}

}  // namespace

void read_console_line(char* buffer, int size) {
    ensure_console();
    if (size <= 0) return;
    flush(console_out);
    if (stdin_is_terminal()) {
        read_terminal_line(buffer, size);
        return;
    }
    int length = 0;
    for (;;) {
        int c = get_text_char(console_in, false);
        if (c < 0 || c == '\n') break;
        // Characters beyond the buffer are dropped up to the end of the line.
        if (length < size - 1) buffer[length++] = static_cast<char>(c);
    }
    buffer[length] = 0;
}

void write_console_char(int c) {
    ensure_console();
    switch (console_route) {
        case ConsoleRoute::standard_output: put_text_char(console_out, c); break;
        case ConsoleRoute::standard_error:
            // The progress lines name the source's include files: their
            // control characters are shown, never obeyed by the terminal.
            if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
                put_shown_control(console_err, static_cast<unsigned char>(c), false);
                break;
            }
            put_byte(console_err, static_cast<unsigned char>(c));
            if (c == '\n') flush(console_err);
            break;
        case ConsoleRoute::nowhere: break;
    }
}

void write_shown_text(const char* text, std::size_t length, bool as_blanks) {
    ensure_console();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; i < length; ++i) {
        unsigned char b = bytes[i];
        if (b == '\t' || b == '\n' || (b >= 0x20 && b < 0x7F)) {
            put_byte(console_err, as_blanks && b != '\t' ? ' ' : b);
        } else if (b < 0x80) {
            put_shown_control(console_err, b, as_blanks);
        } else if (std::size_t n = utf8_length(bytes + i, length - i); n != 0) {
            // One character, one column.
            if (as_blanks) put_byte(console_err, ' ');
            for (std::size_t k = 0; k < n && !as_blanks; ++k) put_byte(console_err, bytes[i + k]);
            i += n - 1;
        } else {
            std::array<char, 8> shown{};
            std::snprintf(shown.data(), shown.size(), "<%02X>", b);
            for (const char* c = shown.data(); *c != 0; ++c) put_byte(console_err, as_blanks ? ' ' : static_cast<unsigned char>(*c));
        }
    }
    if (length != 0 && text[length - 1] == '\n') flush(console_err);
}

void route_console(ConsoleRoute route) { console_route = route; }

void allow_unnamed_files(bool allowed) { unnamed_files_allowed = allowed; }

void show_exit_code(bool shown) { exit_code_shown = shown; }

void write_plain_text(HostStream stream, const char* text) {
    ensure_console();
    HostFile& to = stream == HostStream::standard_error ? console_err : console_out;
    std::size_t n = std::strlen(text);
    for (std::size_t i = 0; i < n; ++i) put_byte(to, static_cast<unsigned char>(text[i]));
    if (n != 0 && text[n - 1] == '\n') flush(to);
}

int open_standard_input() {
    ensure_console();
    HostFile* f = free_file();
    if (f == nullptr) return 0;
    if (in_memory) {
        f->memory = memory_host.console_input;
        f->memory_size = memory_host.console_input_size;
        // An empty input still reads as a file, from its memory.
        if (f->memory == nullptr) f->memory = reinterpret_cast<const unsigned char*>("");
    } else {
        f->fd = STDIN_FILENO;
        f->standard_stream = true;
    }
    f->open = true;
    return handle_of(*f);
}

const char* failure_reason() { return std::strerror(last_error); }

const char* program_folder() {
    static std::array<char, PATH_MAX + 1> folder;
    folder[0] = 0;
    if (in_memory) return folder.data();
    ssize_t n = ::readlink("/proc/self/exe", folder.data(), folder.size() - 1);
    if (n <= 0) n = 0;
    folder[static_cast<std::size_t>(n)] = 0;
    char* slash = std::strrchr(folder.data(), '/');
    if (slash == nullptr) {
        folder[0] = 0;
    } else {
        *slash = 0;
    }
    return folder.data();
}

namespace {

// Where a name leads: the file it names, by device and inode, through any
// links; or, when it names no file yet, the folder that create_file would
// make it in and the last part of the name.
struct Place {
    bool exists = false;
    struct stat info{};
    const char* last = "";
};

Place place_of(const char* name) {
    Place p;
    if (::stat(name, &p.info) == 0) {
        p.exists = true;
        return p;
    }
    std::array<char, path_room> folder{};
    folder_of(name, folder);
    const char* slash = std::strrchr(name, '/');
    p.last = slash == nullptr ? name : slash + 1;
    if (::stat(folder.data(), &p.info) != 0) p.info = {};
    return p;
}

}  // namespace

bool same_place(const char* a, const char* b) {
    if (in_memory) return std::strcmp(a, b) == 0;
    Place first = place_of(a);
    Place second = place_of(b);
    if (first.exists != second.exists || first.info.st_dev != second.info.st_dev ||
        first.info.st_ino != second.info.st_ino) {
        return false;
    }
    // Two files to be made in a folder that cannot be looked at are told
    // apart by name only.
    if (!first.exists && first.info.st_ino == 0) return std::strcmp(a, b) == 0;
    return first.exists || std::strcmp(first.last, second.last) == 0;
}

int create_file(const char* name) {
    ensure_console();
    HostFile* f = free_file();
    if (f == nullptr) return 0;
    int made;
    if (std::strcmp(name, "-") == 0) {
        f->fd = STDOUT_FILENO;
        f->in_place = true;
        f->standard_stream = true;
        made = 1;
    } else {
        made = in_memory ? create_in_memory(*f, name) : create_on_disk(*f, name);
    }
    if (made == 0) {
        reset_file(*f);
        return 0;
    }
    f->open = true;
    f->writing = true;
    f->is_output_file = true;
    f->created = true;
    return handle_of(*f);
}

namespace {

// Writes out and closes a file of create_file, ready to be put in place;
// false when a write failed at any time.
bool write_out(HostFile& f) {
    flush(f);
    bool ok = !f.failed;
    if (in_memory) return ok;
    if (f.in_background && !background::finish()) ok = false;
    f.in_background = false;
    if (ok && f.anonymous) ok = link_anonymous(f);
    if (!f.standard_stream && ::close(f.fd) != 0 && ok) {
        last_error = errno;
        ok = false;
    }
    f.fd = -1;
    return ok;
}

// Puts a file that write_out has written in place of its target.
bool place_written(HostFile& f) {
    bool ok = true;
    if (in_memory) {
        end_memory_file(f, true);
    } else {
        ok = f.in_place || put_in_place(f);
        if (!ok) remove_temporary(names_of(f));
    }
    reset_file(f);
    return ok;
}

void drop_handles(const int* handles, int from, int count) {
    for (int k = from; k < count; ++k) drop_file(handles[k]);
}

}  // namespace

int keep_files(const int* handles, int count) {
    for (int k = 0; k < count; ++k) {
        HostFile* f = file_of(handles[k]);
        if (f == nullptr || !f->created) {
            last_error = EBADF;
        } else if (write_out(*f)) {
            continue;
        }
        drop_handles(handles, 0, count);
        return k;
    }
    for (int k = 0; k < count; ++k) {
        if (!place_written(*file_of(handles[k]))) {
            drop_handles(handles, k + 1, count);
            return k;
        }
    }
    return -1;
}

int keep_file(int handle) { return keep_files(&handle, 1) < 0 ? 0 : -1; }

void drop_file(int handle) {
    HostFile* f = file_of(handle);
    if (f != nullptr && f->created) drop(*f);
}

int open_file(const char* name, const char* mode) {
    ensure_console();
    bool writing = mode[0] == 'w';
    HostFile* slot = free_file();
    if (slot == nullptr) return 0;
    HostFile& f = *slot;
    if (in_memory) {
        const MemoryFile* found = memory_file(name);
        if (writing) {
            if (found != nullptr && found->data == nullptr) {
                last_error = EACCES;
                return 0;
            }
            if (!copy_name(names_of(f).target, name)) return 0;
            f.has_identity = true;
        } else {
            if (found == nullptr || found->data == nullptr || being_written(name)) {
                last_error = found == nullptr ? ENOENT : EACCES;
                return 0;
            }
            f.memory = found->data;
            f.memory_size = found->size;
        }
    } else {
        // A file opened for writing is emptied just before its first byte
        // is written, by the background writer or by send.
        int fd = writing ? ::open(name, O_WRONLY | O_CREAT, 0666) : ::open(name, O_RDONLY);
        if (fd < 0) {
            last_error = errno;
            return 0;
        }
        struct stat info{};
        // A folder, or anything else that is not a plain file or a device,
        // cannot be read as text; treat it as a file that does not open. Nor
        // does a file that is being written.
        if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode) || (!writing && being_written(info))) {
            last_error = S_ISDIR(info.st_mode) ? EISDIR : EBUSY;
            ::close(fd);
            return 0;
        }
        if (writing) {
            note_identity(f, info);
            f.in_background = background::start(fd, info);
            f.empty_first = !f.in_background && S_ISREG(info.st_mode) && info.st_size > 0;
        }
        f.fd = fd;
    }
    f.open = true;
    f.writing = writing;
    f.is_output_file = writing;
    return handle_of(f);
}

int read_file_char(int handle) {
    HostFile* f = file_of(handle);
    if (f == nullptr || f->writing) return -1;
    return get_text_char(*f, true);
}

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
                at = f->buffer->data() + f->pos;
                end = f->buffer->data() + f->fill;
            }
            std::size_t run = std::min(ordinary_run(at, end), static_cast<std::size_t>(capacity - n));
            if (run != 0) {
                std::memcpy(dest + n, at, run);
                n += static_cast<int>(run);
                f->after_cr = false;
            }
            // The usual end of a line, a LF that follows no CR, is taken
            // here too.
            bool line_feed = at + run != end && at[run] == '\n' && !f->after_cr;
            std::size_t taken = line_feed ? run + 1 : run;
            if (f->memory != nullptr) {
                f->memory_pos += taken;
            } else {
                f->pos += taken;
            }
            if (line_feed) {
                how = LineEnd::newline;
                return n;
            }
        }
        int c = get_text_char(*f, true);
        if (c <= 0) return n;
        if (c == '\n') {
            how = LineEnd::newline;
            return n;
        }
        if (n == capacity) {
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
    return f->failed ? -1 : c;
}

int write_file_bytes(const char* data, int n, int handle) {
    HostFile* f = file_of(handle);
    if (f == nullptr || !f->writing) return -1;
    std::size_t left = n > 0 ? static_cast<std::size_t>(n) : 0;
    // A block at least as large as the buffer goes out as it stands, with
    // what the buffer holds before it: copying it would gain nothing. The
    // background writer gathers its own blocks.
    if (left >= f->buffer->size() || f->in_background) {
        flush(*f);
        send(*f, reinterpret_cast<const unsigned char*>(data), left);
        return f->failed ? -1 : 0;
    }
    while (left != 0) {
        if (f->fill == f->buffer->size()) flush(*f);
        std::size_t run = std::min(left, f->buffer->size() - f->fill);
        std::memcpy(f->buffer->data() + f->fill, data, run);
        f->fill += run;
        data += run;
        left -= run;
    }
    return f->failed ? -1 : 0;
}

int close_file(int handle) {
    HostFile* f = file_of(handle);
    if (f == nullptr) return -1;
    if (f->created) {
        drop(*f);
        return -1;
    }
    if (f->writing) flush(*f);
    bool failed = in_memory ? f->failed : !close_descriptor(*f);
    reset_file(*f);
    return failed ? -1 : 0;
}

void call_before_exit(void (*routine)()) { before_exit = routine; }

void exit_program(int status) {
    ensure_console();
    if (before_exit != nullptr) {
        void (*routine)() = before_exit;
        before_exit = nullptr;
        routine();
    }
    status &= 255;
    if (status != 0 && exit_code_shown) {
        echo("\aExit Code: ");
        char digits[4];
        int n = 0;
        int v = status;
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        while (n > 0) echo_char(digits[--n]);
        echo("\r\n");
    }
    finish_all_files();
    restore_terminal();
    if (in_memory) {
        memory_status = status;
        std::longjmp(memory_exit, 1);
    }
    std::_Exit(status);
}

int run_in_memory(const MemoryHost& host, void (*body)()) {
    for (HostFile& f : files) reset_file(f);
    in_memory = true;
    memory_host = host;
    console_route = ConsoleRoute::standard_output;
    exit_code_shown = true;
    last_error = 0;
    set_up_console();
    console_ready = true;
    memory_status = 0;
    if (setjmp(memory_exit) == 0) {
        body();
        exit_program(0);
    }
    in_memory = false;
    console_ready = false;
    return memory_status;
}

}  // namespace quindle

namespace quindle {
namespace {

int (*memory_command)(int, char**) = nullptr;
int memory_argc = 0;
char** memory_argv = nullptr;

void run_memory_command() { exit_program(memory_command(memory_argc, memory_argv)); }

}  // namespace

int run_command_in_memory(const MemoryHost& host, int (*command)(int, char**), int argc, char** argv) {
    memory_command = command;
    memory_argc = argc;
    memory_argv = argv;
    return run_in_memory(host, run_memory_command);
}

}  // namespace quindle
