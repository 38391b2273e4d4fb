// The output channel, names and the frame of the output file.
#include "output/output.h"

#include <array>
#include <cstring>

#include "host/host.h"
#include "optimizer/optimizer.h"
#include "output/beside.h"
#include "run/run.h"

namespace quindle {

int output_file = 0;
int held_output = 0;
int16_t next_label = 0;

// Characters for the output file are gathered here, already in the host's
// text form (each newline as the host's line end), and handed to the host in
// blocks; a failed write shows when a block is handed over. The code
// generator's text goes straight into this block when no optimizer is on.
alignas(64) std::array<char, pending_size> pending{};
static_assert(pending_size % 64 == 0, "the block fills whole cache lines");
#if defined(__EMSCRIPTEN__)
int pending_fill = 0;
#else
[[gnu::section(".bss.quindle_pending_fill")]] alignas(64) int pending_fill = 0;
#endif
int direct_limit = -1;

// The text out of the optimizer's window is gathered in a block of its own,
// so that the window's thread and the compiler's never share one: at -O2
// the compiler puts the V1.2 reading's code, which is thrown away, into
// pending while the thread writes the trees' code here. With -O the
// thread gathers here once for every line while the compiler's thread
// works on its own data: the block has whole cache lines to itself, and
// the fill a section of its own, away from the front end's variables
// (placed next to the source line, it shared a cache line with it, and -O
// beside the compiler took 1.5 times the time).
alignas(64) static std::array<char, pending_size> window_block{};
#if defined(__EMSCRIPTEN__)
static int window_fill = 0;
#else
[[gnu::section(".bss.quindle_window_fill")]] alignas(64) static int window_fill = 0;
#endif

// Set while the code being written is not kept (discard_output).
static bool discarding = false;

// Whether the writers of whole lines and their parts put their text
// straight into the block (there is a file, no optimizer, and the text is
// kept).
static bool writers_direct = false;

// The optimizer is chosen before the output file is opened, and holds
// while it is written (but for -O at V1.2, whose one reading switches it
// through discard_output). Text that is thrown away still goes into the
// block where that is the cheapest (a fixed line, a small number, a
// character): it is dropped with the block.
static void follow_output_file() {
    direct_limit = output_file != 0 && !optimize_code ? pending_size : -1;
    writers_direct = direct_limit > 0 && !discarding;
}

// Text for the file goes straight into the block: there is a file and no
// optimizer, and the text is kept.
static inline bool to_block() { return writers_direct; }

// Text for the file is thrown away: the writers that format their text
// (names, labels, numbers, texts) return, off their direct path, before
// they form any. Text for the console (a diverted message) is written.
static inline bool dropped() { return discarding && output_file != 0; }

void set_output_file(int handle) {
    output_file = handle;
    follow_output_file();
}

// The compiler's own text is written only while no optimizer is on, and the
// window's thread, if any, is then over or holds nothing that comes before
// it: at -O2 the text gathered here while the thread works is the V1.2
// reading's, which is thrown away.
static void send_pending() {
    int n = pending_fill;
    pending_fill = 0;
    if (discarding) return;
    if (n != 0 && write_file_bytes(pending.data(), n, output_file) == -1) fail_output();
}

// The window's text is never thrown away: it is the code that is kept.
// While the window works beside the compiler, only its thread gathers in
// the window's block: the compiler's thread writes what it gives back.
static void send_window_block() {
    int n = window_fill;
    window_fill = 0;
    if (n == 0) return;
    if (beside::running()) {
        beside::give_back(window_block.data(), n);
        return;
    }
    if (write_file_bytes(window_block.data(), n, output_file) == -1) fail_output();
}

static inline void gather(char c);
static void gather_window_bytes(const char* s, int n);
static void gather_window_line(const char* s, int n);
static void finish_window();

static bool stop_beside();
// The thread has been started and stopped, or could not be started, in
// this compilation: the window works on the compiler's thread from then on.
static bool beside_over = false;

// On the way out of the process what is gathered still reaches the file
// (the window's text, kept even while the compiler's own is thrown away);
// a failure can no longer be reported then. The window works on this
// thread from here on.
static void hand_over_at_exit() {
    stop_beside();
    beside_over = true;
    int handle = output_file != 0 ? output_file : held_output;
    if (!discarding && optimize_code && handle != 0) finish_window();
    if (handle != 0 && window_fill != 0) write_file_bytes(window_block.data(), window_fill, handle);
    if (handle != 0 && !discarding && pending_fill != 0) write_file_bytes(pending.data(), pending_fill, handle);
    window_fill = 0;
    pending_fill = 0;
}

// ---- Lines through the optimizer -----------------------------------------------
//
// With -O the text for the output file is gathered line by line here and
// each whole line offered to the optimizer's window; what it does not take
// (labels, comments, long lines) is written as it came, after the window.

static std::array<char, 128> window_line{};
static int window_line_fill = 0;
static bool passing_line = false;  // the line was too long: its rest goes straight on

static char* put_line_end(char* out);

// Room for n bytes at the end of the window's block.
static inline char* window_room(int n) {
    if (window_fill + n > static_cast<int>(window_block.size())) send_window_block();
    return window_block.data() + window_fill;
}

static void end_window_put(char* out) { window_fill = static_cast<int>(out - window_block.data()); }

// Lines out of the window: each a tab, its text (which holds no newline)
// and the line end, put in one go; the text's whole room is copied, a
// block of fixed size, and the fill moves by its length. As many lines as
// the block has room for are put before the fill is set.
static void write_window_lines(const WindowText* lines, int count) {
    constexpr int most = 1 + window_text_capacity + static_cast<int>(sizeof host_line_end);
    for (int i = 0; i < count;) {
        char* out = window_room(most);
        const char* last = window_block.data() + window_block.size() - most;
        for (; i < count && out <= last; ++i) {
            *out++ = '\t';
            std::memcpy(out, lines[i].text.data(), window_text_capacity);
            out = put_line_end(out + lines[i].length);
        }
        end_window_put(out);
    }
}

static void take_whole_line(const char* line, int length);
static void window_flush();
static void window_bytes(const char* s, int n);
static void pass_long_line(const char* line, int length);

static void take_for_window(char c) {
    if (c == '\n') {
        if (passing_line) {
            window_bytes("\n", 1);
        } else {
            take_whole_line(window_line.data(), window_line_fill);
        }
        window_line_fill = 0;
        passing_line = false;
        return;
    }
    if (!passing_line && window_line_fill == static_cast<int>(window_line.size())) {
        window_flush();
        window_bytes(window_line.data(), window_line_fill);
        window_line_fill = 0;
        passing_line = true;
    }
    if (passing_line) {
        window_bytes(&c, 1);
        return;
    }
    window_line[static_cast<std::size_t>(window_line_fill++)] = c;
}

// No line has been begun for the window: a whole line may be handed over
// at once.
static inline bool window_line_free() { return window_line_fill == 0 && !passing_line; }

// A whole line (without its newline) offered to the window, which writes
// it out after what it holds when it does not take it.
static void offer_line(const char* line, int length, bool bc) {
    if (!optimizer_line(line, length, bc)) gather_window_line(line, length);
}

// offer_line for an instruction line made of a plain operation text and an
// operand.
static void offer_made_line(const char* line, int length, bool bc) {
    if (!optimizer_made_line(line, length, bc)) gather_window_line(line, length);
}

// ---- The window beside the compiler --------------------------------------------
//
// With a thread to spare, the window's work (matching the rules, writing
// its lines) runs beside the compiler: each line for the window, each
// stretch of text that passes it and each writing out of the window goes
// to the thread as a record, in order; the thread does with them what the
// compiler would have done, and gives the text for the file back, which
// the compiler's thread writes. The file gets the same bytes either way.

bool window_beside = true;

namespace {

enum class WindowRecord : uint8_t { line, made_line, bytes, flush };
// Set in a record's first byte: keep_bc was set when the line was made.
constexpr uint8_t bc_bit = 0x80;
// A record: its kind, the length of its text (at most 255) and the text.
constexpr int record_text_capacity = 255;
static_assert(2 + record_text_capacity <= beside::room_capacity, "a record fits the room");

bool beside_failed = false;   // writing what the thread gave back failed
int beside_file = 0;          // the file it goes to

// On the thread: the records of one block.
void work_through(const char* data, int size) {
    for (int at = 0; at < size;) {
        auto kind = static_cast<uint8_t>(data[at]);
        int length = static_cast<uint8_t>(data[at + 1]);
        const char* text = data + at + 2;
        bool bc = (kind & bc_bit) != 0;
        switch (static_cast<WindowRecord>(kind & ~bc_bit)) {
            case WindowRecord::line: offer_line(text, length, bc); break;
            case WindowRecord::made_line: offer_made_line(text, length, bc); break;
            case WindowRecord::bytes: gather_window_bytes(text, length); break;
            case WindowRecord::flush: optimizer_flush(); break;
        }
        at += 2 + length;
    }
}

// On the compiler's thread: the text the thread gave back. A failure is
// told when the record being handed is in (see put_record); nothing more
// is written after it.
void write_given(const char* data, int size) {
    if (!beside_failed && write_file_bytes(data, size, beside_file) == -1) beside_failed = true;
}

[[gnu::noinline]] bool start_beside() {
    if (!window_beside || beside_over) return false;
    beside_file = output_file;
    beside_failed = false;
    if (!beside::start(work_through, write_given)) beside_over = true;
    return !beside_over;
}

// The window works beside the compiler, the thread started with the first
// record of a compilation's output file.
inline bool beside_running() { return beside::running() || start_beside(); }

// As a failed write of the compiler's own: the window's thread is stopped
// first, so that the failure's way out finds it gone.
[[gnu::noinline]] void fail_beside() {
    stop_beside();
    fail_output();
}

[[gnu::always_inline]] inline void put_record(WindowRecord kind, const char* text, int length) {
    char* at = beside::room(2 + record_text_capacity);
    at[0] = static_cast<char>(static_cast<uint8_t>(kind) | (keep_bc ? bc_bit : 0));
    at[1] = static_cast<char>(length);
    copy_in_words(at + 2, text, length);
    beside::commit(2 + length);
    if (beside_failed) fail_beside();
}

}  // namespace

// The thread, when it runs, works through all that was handed to it and
// ends; true when writing what it gave back failed.
static bool stop_beside() {
    if (beside::running()) beside_over = true;
    beside::stop();
    bool failed = beside_failed;
    beside_failed = false;
    return failed;
}

// A line for the window, offered now or handed to its thread as a record
// of the kind (line or made_line).
[[gnu::always_inline]] inline void take_for_record(WindowRecord kind, const char* line, int length) {
    if (!beside_running()) {
        if (kind == WindowRecord::made_line) {
            offer_made_line(line, length, keep_bc);
        } else {
            offer_line(line, length, keep_bc);
        }
    } else if (length <= record_text_capacity) {
        put_record(kind, line, length);
    } else {
        pass_long_line(line, length);
    }
}

// A whole line (without its newline) made in one piece, when no line has
// been begun: what take_for_window does with its characters and the
// newline, without a call for each character.
static void take_whole_line(const char* line, int length) { take_for_record(WindowRecord::line, line, length); }

// take_whole_line for an instruction line made of a plain operation text
// and an operand.
static void take_made_line(const char* line, int length) { take_for_record(WindowRecord::made_line, line, length); }

// Text that passes the window, after what it holds.
static void window_bytes(const char* s, int n) {
    if (!beside_running()) {
        gather_window_bytes(s, n);
        return;
    }
    for (; n > 0; s += record_text_capacity, n -= record_text_capacity) {
        put_record(WindowRecord::bytes, s, n < record_text_capacity ? n : record_text_capacity);
    }
}

// The window's lines are written out.
static void window_flush() {
    if (!beside_running()) {
        optimizer_flush();
        return;
    }
    put_record(WindowRecord::flush, nullptr, 0);
}

// A line too long for a record is longer than any the window takes: what
// the window holds is written out, then the line, as the window itself
// would do with it.
static void pass_long_line(const char* line, int length) {
    window_flush();
    window_bytes(line, length);
    window_bytes("\n", 1);
}

// The window, then a line not yet ended, go to the file.
static void finish_window() {
    window_flush();
    if (window_line_fill != 0) window_bytes(window_line.data(), window_line_fill);
    window_line_fill = 0;
    passing_line = false;
}

// Text for the file goes through the optimizer's window.
static inline bool to_window() { return output_file != 0 && direct_limit < 0; }

void out_code_boundary() {
    if (to_window()) window_flush();
}

void out_copied_line(const char* text) {
    if (!to_window()) {
        out_text(text);
        out_newline();
        return;
    }
    finish_window();
    window_bytes(text, static_cast<int>(std::strlen(text)));
    window_bytes("\n", 1);
}

void start_output() {
    discarding = false;
    stop_beside();
    beside_over = false;
    set_output_file(0);
    held_output = 0;
    pending_fill = 0;
    window_fill = 0;
    window_line_fill = 0;
    passing_line = false;
    start_optimizer(write_window_lines);
    // Nothing is written for the file but through the window or after a
    // flush of it, so the lines that leave it may be held back till then.
    optimizer_hold_lines(true);
    call_before_exit(hand_over_at_exit);
}

// The window's thread ends here: a write of what it gave back that failed
// is told as the compiler's own would be, and nothing is written after it.
void flush_output() {
    if (to_window()) finish_window();
    bool failed = stop_beside();
    if (output_file != 0 && !failed) {
        send_window_block();
        send_pending();
    }
    window_fill = 0;
    pending_fill = 0;
    if (failed) fail_output();
}

// Texts are gathered in pieces of at most this many characters, so that one
// check for room serves a whole piece.
constexpr int piece = 128;

static inline char* room_for(int n) {
    if (pending_fill + n > static_cast<int>(pending.size())) send_pending();
    return pending.data() + pending_fill;
}

static inline char* put(char* out, char c) {
    if (c == '\n') {
        for (const char* end = host_line_end; *end != 0; ++end) *out++ = *end;
    } else {
        *out++ = c;
    }
    return out;
}

static inline void gather(char c) {
    char* out = room_for(2);
    pending_fill += static_cast<int>(put(out, c) - out);
}

int out_char(int c) {
    if (c == 0) return 0;
    if (output_file != 0) {
        if (optimize_code) {
            take_for_window(static_cast<char>(c));
            return c;
        }
        gather(static_cast<char>(c));
    } else {
        write_console_char(c);
    }
    return c;
}

// The text writers gather for the output file straight away, without a
// call of out_char for every character; what they write is the same.
template <bool upper>
static void gather_text(const char* s) {
    while (*s != 0) {
        char* out = room_for(2 * piece);
        char* start = out;
        for (int i = 0; i < piece && *s != 0; ++i, ++s) {
            char c = *s;
            if (upper) c = static_cast<char>(to_upper(c));
            out = put(out, c);
        }
        pending_fill += static_cast<int>(out - start);
    }
}

// Text that passes the optimizer's window, into the window's block.
static void gather_window_bytes(const char* s, int n) {
    while (n > 0) {
        int part = n < piece ? n : piece;
        char* out = window_room(2 * part);
        char* start = out;
        for (int i = 0; i < part; ++i) out = put(out, s[i]);
        window_fill += static_cast<int>(out - start);
        s += part;
        n -= part;
    }
}

// A line the window did not take, and its line end.
static void gather_window_line(const char* s, int n) {
    gather_window_bytes(s, n);
    end_window_put(put_line_end(window_room(sizeof host_line_end)));
}

void out_text(const char* s) {
    if (!to_block()) {
        if (dropped()) return;
        while (out_char(*s) != 0) ++s;
        return;
    }
    gather_text<false>(s);
}

void out_text_upper(const char* s) {
    if (!to_block()) {
        if (dropped()) return;
        while (out_char(to_upper(*s)) != 0) ++s;
        return;
    }
    gather_text<true>(s);
}

void out_newline() {
    if (output_file == 0) {
        write_console_char('\n');
        return;
    }
    if (optimize_code) {
        take_for_window('\n');
        return;
    }
    char* out = room_for(sizeof host_line_end);
    std::memcpy(out, host_line_end, sizeof host_line_end - 1);
    pending_fill += static_cast<int>(sizeof host_line_end) - 1;
}
void out_tab() { out_char('\t'); }
void out_colon() { out_char(':'); }
void out_bell() { out_char(7); }
void out_comment_mark() { out_char(';'); }

// ---- Whole lines and their parts, put straight into the block --------------
//
// Each writer for the file takes room for all it writes at once and puts
// the characters with a cursor; for the console it goes through out_char.

// "00" to "99": the digits are made two at a time.
constexpr std::array<char, 200> digit_pairs = [] {
    std::array<char, 200> pairs{};
    for (int k = 0; k < 100; ++k) {
        pairs[static_cast<std::size_t>(2 * k)] = static_cast<char>('0' + k / 10);
        pairs[static_cast<std::size_t>(2 * k + 1)] = static_cast<char>('0' + k % 10);
    }
    return pairs;
}();

// The most characters the parts below put: a number, and a user symbol
// with its prefix.
constexpr int number_room = 12;
constexpr int name_room = 2 + 8;

// Puts the number and returns its end; up to four bytes after the end may
// be written over.
static char* put_unsigned(char* out, unsigned value) {
    if (value < small_number_limit) {
        const SmallNumber& number = small_numbers[value];
        std::memcpy(out, number.text.data(), number.text.size());
        return out + number.length;
    }
    // The digits of the 16-bit values that nearly all numbers are, by
    // comparisons; a longer number counts the rest.
    int n = value < 1000 ? 3 : value < 10000 ? 4 : 5;
    for (unsigned rest = value / 100000; rest != 0; rest /= 10) ++n;
    char* at = out + n;
    while (value >= 100) {
        at -= 2;
        std::memcpy(at, digit_pairs.data() + 2 * (value % 100), 2);
        value /= 100;
    }
    if (value >= 10) {
        std::memcpy(at - 2, digit_pairs.data() + 2 * value, 2);
    } else {
        at[-1] = static_cast<char>('0' + value);
    }
    return out + n;
}

// A signed 16-bit number: a minus sign for a negative one (the most
// negative one included, as the digits come from a wider word), no plus
// sign, no leading zeros or blanks.
static char* put_decimal(char* out, int16_t n) {
    int value = n;
    if (value < 0) {
        *out++ = '-';
        value = -value;
    }
    return put_unsigned(out, static_cast<unsigned>(value));
}

// The number is written as an unsigned 16-bit value: a label such as
// "CC-3" (from a negative starting number, or a counter that passed 32767)
// would not be a name to the assembler.
static char* put_label_name(char* out, int16_t n) {
    *out++ = 'C';
    *out++ = 'C';
    return put_unsigned(out, static_cast<uint16_t>(n));
}

// A user symbol of at most 8 characters.
static char* put_symbol_name(char* out, const char* name) {
    *out++ = 'Q';
    *out++ = 'Z';
    for (int i = 0; i < 8 && name[i] != 0; ++i) *out++ = static_cast<char>(to_upper(name[i]));
    return out;
}

static char* put_operation(char* out, const OperationText& s) {
    std::memcpy(out, s.line.data(), s.line.size());
    return out + 1 + s.length;
}

static char* put_line_end(char* out) {
    std::memcpy(out, host_line_end, sizeof host_line_end - 1);
    return out + sizeof host_line_end - 1;
}

static void end_put(char* out) { pending_fill = static_cast<int>(out - pending.data()); }

// A tab and the operation's text, with its line end or not. For the file
// the whole capacity is copied at once, and the fill moves by the part
// that counts; the console takes it through out_char.
[[gnu::noinline]] static void write_operation_to_console(const OperationText& s, bool newline) {
    if (newline && to_window() && window_line_free()) {
        // A whole line for the window, in one piece.
        if (s.plain) {
            take_made_line(s.line.data(), 1 + s.length);
        } else {
            take_whole_line(s.line.data(), 1 + s.length);
        }
        return;
    }
    out_tab();
    for (int i = 0; i < s.length; ++i) out_char(s.text()[i]);
    if (newline) out_newline();
}

static inline void write_operation(const OperationText& s, bool newline) {
    if (!to_block()) {
        if (dropped()) return;
        write_operation_to_console(s, newline);
        return;
    }
    char* out = put_operation(room_for(OperationText::capacity), s);
    end_put(newline ? put_line_end(out) : out);
}

void out_operation(const OperationText& s) { write_operation(s, false); }
void out_line_elsewhere(const OperationText& s) { write_operation(s, true); }

static bool fits_symbol(const char* name) { return std::strlen(name) <= 8; }

// A part of at most room characters, put for the file, or put into a
// buffer of its own and written through out_char for the console.
template <typename Put>
static void write_part(int room, Put put) {
    if (to_block()) {
        end_put(put(room_for(room)));
        return;
    }
    if (dropped()) return;
    std::array<char, 2 + number_room + 1> text{};
    *put(text.data()) = 0;
    out_text(text.data());
}

void out_unsigned(unsigned value) {
    write_part(number_room, [value](char* out) { return put_unsigned(out, value); });
}

void out_decimal(int16_t n) {
    write_part(number_room, [n](char* out) { return put_decimal(out, n); });
}

void out_label_name(int16_t n) {
    write_part(2 + number_room, [n](char* out) { return put_label_name(out, n); });
}

void out_symbol_name(const char* name) {
    if (!to_block() || !fits_symbol(name)) {
        if (dropped()) return;
        out_text_upper("qz");
        out_text_upper(name);
        return;
    }
    end_put(put_symbol_name(room_for(name_room), name));
}

// The most characters of a whole line made for the window: the operation
// with its line end, and a part.
constexpr int window_line_room = OperationText::capacity + 2 + number_room;

// An instruction line not put for the file at once: made whole for the
// window when its part fits (a user symbol may not), else written piece by
// piece.
template <typename Put, typename Write, typename Fits>
[[gnu::noinline]] static void write_line_elsewhere(const OperationText& s, Put put, Write write, Fits fits) {
    if (to_window() && window_line_free() && fits()) {
        std::array<char, window_line_room> line{};
        char* end = put(put_operation(line.data(), s));
        if (s.plain) {
            take_made_line(line.data(), static_cast<int>(end - line.data()));
        } else {
            take_whole_line(line.data(), static_cast<int>(end - line.data()));
        }
        return;
    }
    out_operation(s);
    write();
    out_newline();
}

// An instruction line: the operation, a part of at most room characters,
// the line end; put for the file when direct, else written elsewhere.
template <typename Put, typename Write, typename Fits>
static void write_line(const OperationText& s, bool direct, int room, Put put, Write write, Fits fits) {
    if (!direct) {
        if (dropped()) return;
        write_line_elsewhere(s, put, write, fits);
        return;
    }
    char* out = put_operation(room_for(OperationText::capacity + room + 2), s);
    end_put(put_line_end(put(out)));
}

void out_number_line_elsewhere(const OperationText& s, int16_t n) {
    write_line(
        s, to_block(), number_room, [n](char* out) { return put_decimal(out, n); }, [n] { out_decimal(n); },
        [] { return true; });
}

void out_symbol_line(const OperationText& s, const char* name) {
    write_line(
        s, to_block() && fits_symbol(name), name_room, [name](char* out) { return put_symbol_name(out, name); },
        [name] { out_symbol_name(name); }, [name] { return fits_symbol(name); });
}

// A name of a symbol table, upper-cased eight bytes at once: its bytes
// from 'a' to 'z' lose 20H, the others stay. Returns the end of the name,
// or nullptr when its buffer holds no terminator where a name of at most 8
// characters has one.
static char* put_table_symbol_name(char* out, const std::array<char, symbol_buffer_size>& name) {
    constexpr uint64_t ones = 0x0101010101010101u;
    uint64_t word;
    std::memcpy(&word, name.data(), sizeof word);
    uint64_t zeros = (word - ones) & ~word & (ones * 0x80);
    int length = zeros != 0 ? __builtin_ctzll(zeros) / 8 : 8;
    if (length == 8 && name[8] != 0) return nullptr;
    uint64_t low = word & (ones * 0x7F);
    uint64_t from_a = low + ones * (0x80 - 'a');
    uint64_t past_z = low + ones * (0x80 - 'z' - 1);
    uint64_t lower = from_a & ~past_z & ~word & (ones * 0x80);
    word -= lower >> 2;
    *out++ = 'Q';
    *out++ = 'Z';
    std::memcpy(out, &word, sizeof word);
    return out + length;
}

void out_symbol_line(const OperationText& s, const std::array<char, symbol_buffer_size>& name) {
    if (to_block()) {
        char* start = room_for(OperationText::capacity + name_room + 2);
        if (char* end = put_table_symbol_name(put_operation(start, s), name); end != nullptr) {
            end_put(put_line_end(end));
            return;
        }
    }
    out_symbol_line(s, name.data());
}

void out_label_line(const OperationText& s, int16_t label) {
    write_line(
        s, to_block(), 2 + number_room, [label](char* out) { return put_label_name(out, label); },
        [label] { out_label_name(label); }, [] { return true; });
}

[[gnu::noinline]] static void write_label_definition_elsewhere(int16_t label) {
    if (to_window() && window_line_free()) {
        std::array<char, 2 + number_room + 1> line{};
        char* end = put_label_name(line.data(), label);
        *end++ = ':';
        take_whole_line(line.data(), static_cast<int>(end - line.data()));
        return;
    }
    out_label_name(label);
    out_colon();
    out_newline();
}

void out_label_definition(int16_t label) {
    if (!to_block()) {
        if (dropped()) return;
        write_label_definition_elsewhere(label);
        return;
    }
    char* out = put_label_name(room_for(2 + number_room + 3), label);
    *out++ = ':';
    end_put(put_line_end(out));
}

// The text thrown away is the compiler's own, gathered in pending, never
// the window's: before it is thrown away the window's lines are written out
// (on its thread, when that runs; the thread goes on).
void discard_output(bool discard) {
    if (discard && to_window()) {
        finish_window();
        beside::hand_now();
    }
    discarding = discard;
    follow_output_file();
    if (discard) return;
    pending_fill = 0;
    window_line_fill = 0;
    passing_line = false;
}

void divert_to_console() {
    if (to_window()) window_flush();
    held_output = output_file;
    set_output_file(0);
}

void restore_output() {
    if (held_output != 0) set_output_file(held_output);
    held_output = 0;
}

int16_t new_label() {
    next_label = static_cast<int16_t>(next_label + 1);
    return next_label;
}

void write_header() {
    out_comment_mark();
    out_text("<><><>   Quindle  V1.2  DOS--CP/M Cross Compiler   <><><>");
    out_newline();
    out_comment_mark();
    out_text("<><><><><>   CP/M Large String Space Version   <><><><><>");
    out_newline();
    out_comment_mark();
    out_text("<><><><><><><><><><>   By Orvatine   <><><><><><><><><><>");
    out_newline();
    out_comment_mark();
    out_newline();
    if (first_module) {
        out_line("ORG   0h"_op);
        out_line("JMP LI"_op);
        out_line("    "_op);
        out_operation("CALL "_op);
        out_text_upper("ccgo");
        out_newline();
        out_operation("CALL "_op);
        out_symbol_name("main");
        out_newline();
        out_operation("CALL "_op);
        out_symbol_name("exit");
        out_newline();
    }
}

void write_trailer() {
    out_newline();
    out_comment_mark();
    out_text(" --- End of Compilation ---");
    out_newline();
}

}  // namespace quindle
