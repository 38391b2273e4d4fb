// Host services: the one layer through which the compiler reaches the console,
// the file system and the end of the process. Everything else in the compiler
// talks to the outside world only through these calls, so that the same code
// runs on a POSIX console or in-process over memory buffers (tests, fuzzers).
#pragma once

#include <cstddef>

namespace quindle {

// Reads one answer from standard input into buffer: at most size - 1
// characters and a terminator; the line end is not stored. From a terminal
// the keys are read raw and edited; from a file or pipe the line is taken as
// it stands, each line one answer.
void read_console_line(char* buffer, int size);

// Writes one character to standard output (a newline goes out as CR LF).
void write_console_char(int c);

// mode "r" opens an existing file for reading, "w" creates or empties one
// for writing: an existing file keeps its contents until the first byte is
// written to it. Returns a nonzero handle, or 0 when the file cannot be
// opened. A file that is being written (by "w", or as the target of
// create_file) cannot be opened for reading, whatever name or link leads to
// it: the compilation never reads the file it writes.
int open_file(const char* name, const char* mode);

// The next character of the file's text: CR, LF and CR LF each give one
// newline (10); Ctrl-Z (26) and the end of the data give -1.
int read_file_char(int handle);

// How read_file_line stopped.
enum class LineEnd { newline, end_of_text, full };

// Reads characters as read_file_char delivers them into dest, up to a
// newline (consumed, not stored), the end of the text (or a 0 character,
// which ends the text for the reader) or capacity characters stored, when
// the character that follows is left unread unless it is the newline.
// Returns the number of characters stored.
int read_file_line(int handle, char* dest, int capacity, LineEnd& how);

// Writes one character (a newline as CR LF). Returns c, or -1 once writing
// to this handle has failed; the failure may show a few characters late,
// since writes are buffered.
int write_file_char(int c, int handle);

// How a line ends in the host's text files and on its console.
constexpr char host_line_end[] = "\r\n";

// Writes n bytes that are already in the host's text form (each line end as
// host_line_end). Returns 0, or -1 once writing to this handle has failed.
int write_file_bytes(const char* data, int n, int handle);

// Writes out what is held for the file and closes it. Returns 0, or -1 when
// a write to the file failed at any time. A file of create_file that is
// closed so is dropped, not kept.
int close_file(int handle);

// Ends the process with status modulo 256; a status other than 0 is told on
// standard error as a bell and "Exit Code: " with the number. Open files are
// written out and closed first.
[[noreturn]] void exit_program(int status);

// The streams that the host writes to.
enum class HostStream { standard_output, standard_error, output_file };

// ---- Files of a build ----------------------------------------------------

// Opens a new file that takes the place of the file called name only when
// it is kept: until then name stays as it was, or absent, whatever ends the
// process. "-" stands for standard output, written as it comes; a target
// that exists and is not a plain file (a device, a pipe) is written
// directly. Returns a handle for write_file_bytes, or 0 (failure_reason()
// tells why).
int create_file(const char* name);

// Whether create_file may make its files without a name until they are kept
// (O_TMPFILE), where the system allows it; on by default. Off, each file
// has a temporary name beside its target from the start.
void allow_unnamed_files(bool allowed);

// Writes out and closes a file of create_file and puts it in place of its
// target. Returns 0, or -1 when that failed (failure_reason() tells why).
int keep_file(int handle);

// The same for the files of one build, which belong together: all are
// written out first, and only when every one was written are they put in
// place, in the order given (the last should be the one whose time make
// reads). Returns -1, or the index of the file that failed; the files not
// in place by then are dropped.
int keep_files(const int* handles, int count);

// Closes a file of create_file and removes it; its target stays as it was
// (standard output, written as it comes, gets the rest of what was written).
// Files that are not kept when the process ends (exit_program, or the
// signals INT, TERM and HUP) are dropped.
void drop_file(int handle);

// Why the last open_file, create_file, keep_file or write failed, in the
// system's words.
const char* failure_reason();

// Whether both names lead to one place: one existing file (by any name or
// link), or, for names of no file yet, the file that create_file would make
// for either (the same folder, by any name or link, and the same last name).
bool same_place(const char* a, const char* b);

// Writes length bytes of text to standard error as a terminal may show
// them, whatever they hold: a control character (but tab and newline) as
// <U+001B> and a byte that is no part of a UTF-8 character as <FF>, as
// Clang shows them. With as_blanks, blanks of the same width take their
// place (tabs kept), for the caret line under a source line.
void write_shown_text(const char* text, std::size_t length, bool as_blanks);

// The folder that holds the running program's executable, without a slash
// at its end; "" when the system does not tell it, and always in memory.
const char* program_folder();

// Writes text to standard output or standard error as it stands.
void write_plain_text(HostStream stream, const char* text);

// Opens the standard input for reading as a file, like open_file.
int open_standard_input();

// Where write_console_char sends the console's text: standard output with
// the host's line ends (the dialogue), standard error with plain line feeds
// (the progress notes of the command line), or nowhere.
enum class ConsoleRoute { standard_output, standard_error, nowhere };
void route_console(ConsoleRoute route);

// Whether exit_program tells a status other than 0 on standard error (the
// dialogue's "Exit Code: " line); on by default.
void show_exit_code(bool shown);

// Names a routine that exit_program calls first, so that characters the
// caller still holds for its files reach them before they are closed.
void call_before_exit(void (*routine)());

// ---- Driving the compiler in-process -------------------------------------

// A file that open_file finds by name in memory. A null data pointer stands
// for a file that exists but cannot be opened (for reading or writing).
struct MemoryFile {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};

struct MemoryHost {
    const MemoryFile* files = nullptr;
    int file_count = 0;
    const unsigned char* console_input = nullptr;
    std::size_t console_input_size = 0;
    // Receives everything written; returning false makes that write fail
    // (only writes to output files can fail).
    bool (*sink)(void* context, HostStream stream, const unsigned char* data,
                 std::size_t size) = nullptr;
    void* context = nullptr;
    // Files of create_file: their bytes by the target's name (returning
    // false makes that write fail), and at their end whether each was kept.
    bool (*file_sink)(void* context, const char* name, const unsigned char* data, std::size_t size) = nullptr;
    void (*file_end)(void* context, const char* name, bool kept) = nullptr;
};

// Runs body (normally the compiler's main) with every service working on
// memory, and returns the exit status it ended with.
int run_in_memory(const MemoryHost& host, void (*body)());

// The same for a command with its arguments (normally the compiler's
// command line); the status is the one it returned or ended with.
int run_command_in_memory(const MemoryHost& host, int (*command)(int, char**), int argc, char** argv);

}  // namespace quindle
