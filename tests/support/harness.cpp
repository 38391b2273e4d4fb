/*
 * Runs the compiler inside the test process against files held in memory and hands back what it
 * wrote. Two paths exist: compile answers the compiler's questions from a string, and
 * run_command_line passes it an argument list. Both build a file table, point a host at it and at
 * a local capture object, and let callbacks fill that object during the run. The helpers at the
 * end wrap compile for a single source, or cut the interesting part out of a Result.
 */
#include "harness.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "driver/command.h"
#include "driver/driver.h"
#include "host/host.h"
#include "optimizer/optimizer.h"
#include "run/run.h"

namespace quindle_test {

namespace {

// Holds the bytes just as the sink receives them; line ends are converted only after the run,
// since a CR LF pair may be split between two writes.
struct Capture {
    std::string console;
    std::string errors;
    std::string output;
    bool output_fails = false;
};

// The context must be the Capture that compile put in the host. A false return reports a failed
// write, and then nothing of that write is kept.
bool sink(void* context, quindle::HostStream stream, const unsigned char* data, std::size_t size) {
    auto* capture = static_cast<Capture*>(context);
    const char* text = reinterpret_cast<const char*>(data);
    switch (stream) {
        case quindle::HostStream::standard_output: capture->console.append(text, size); break;
        case quindle::HostStream::standard_error: capture->errors.append(text, size); break;
        case quindle::HostStream::output_file:
            if (capture->output_fails) return false;
            capture->output.append(text, size);
            break;
    }
    return true;
}

void run_compiler() { quindle::main(); }

// With QUINDLE_ASM_DUMP naming a folder, every output file written is also
// kept there, one file per compilation, so that the assembler can be run
// over all of them.
void dump_output(const std::string& output) {
    const char* folder = std::getenv("QUINDLE_ASM_DUMP");
    if (folder == nullptr || output.empty()) return;
    // Counts over the whole process, not per test, so several compilations within one test get
    // different file names.
    static int count = 0;
    std::string name;
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
        name = std::string(test->test_suite_name()) + "." + test->name();
    }
    // Parameterized tests have "/" in their names, which would otherwise be taken as a folder
    // separator.
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.') c = '_';
    }
    std::ofstream(std::string(folder) + "/" + name + "." + std::to_string(++count) + ".asm", std::ios::binary)
        << output;
}

}  // namespace

// Drops a CR only when an LF follows directly: "a\r\nb\rc" becomes "a\nb\rc". A lone CR stays
// visible to the tests, also at the very end.
std::string lf(const std::string& crlf_text) {
    std::string out;
    out.reserve(crlf_text.size());
    for (std::size_t i = 0; i < crlf_text.size(); ++i) {
        if (crlf_text[i] == '\r' && i + 1 < crlf_text.size() && crlf_text[i + 1] == '\n') continue;
        out += crlf_text[i];
    }
    return out;
}

// The files as the in-memory host finds them by name.
static std::vector<quindle::MemoryFile> memory_files(const Files& files) {
    // The entries borrow the names and texts of files, so files must stay alive and unchanged as
    // long as the table is used.
    std::vector<quindle::MemoryFile> table;
    for (const auto& [name, text] : files.readable) {
        table.push_back({name.c_str(), reinterpret_cast<const unsigned char*>(text.data()), text.size()});
    }
    // A null data pointer sets these apart from a readable empty file, which also has size 0 but a
    // non-null pointer.
    for (const auto& name : files.unopenable) table.push_back({name.c_str(), nullptr, 0});
    return table;
}

Result compile(const std::string& answers, const Files& files) {
    std::vector<quindle::MemoryFile> table = memory_files(files);
    Capture capture;
    capture.output_fails = files.output_fails;
    quindle::MemoryHost host;
    // The host gets bare pointers to the table, the answers and the capture; all of them outlive
    // the run below.
    host.files = table.data();
    host.file_count = static_cast<int>(table.size());
    host.console_input = reinterpret_cast<const unsigned char*>(answers.data());
    host.console_input_size = answers.size();
    host.sink = sink;
    host.context = &capture;
    Result run;
    run.status = quindle::run_in_memory(host, run_compiler);
    run.console = lf(capture.console);
    run.errors = lf(capture.errors);
    run.raw_output = capture.output;
    run.output = lf(capture.output);
    // Lines copied from an assembly block are the source's own, not the
    // compiler's: such outputs are not kept for the assembler.
    bool copies_assembly = false;
    // A plain text search over every readable file, so "#asm" in a comment or in a file that is
    // not compiled also prevents the dump.
    for (const auto& file : files.readable) copies_assembly |= file.second.find("#asm") != std::string::npos;
    if (!copies_assembly) dump_output(run.raw_output);
    return run;
}

namespace {

struct CommandCapture {
    CommandResult result;
    // Contents of files still being written, by name; command_file_end takes each entry out again.
    std::map<std::string, std::string> begun;
    bool output_fails = false;
    // Borrowed from the caller's Files. It must be set before the run, because command_file_sink
    // dereferences it without a check.
    const std::vector<std::string>* full = nullptr;
    std::size_t room = 0;
    bool filled = false;  // a write went past room
};

bool command_sink(void* context, quindle::HostStream stream, const unsigned char* data, std::size_t size) {
    auto* capture = static_cast<CommandCapture*>(context);
    const char* text = reinterpret_cast<const char*>(data);
    if (stream == quindle::HostStream::standard_error) {
        capture->result.err.append(text, size);
    } else {
        // Any stream other than standard error lands here, so out is not limited to standard
        // output.
        capture->result.out.append(text, size);
    }
    return true;
}

bool command_file_sink(void* context, const char* name, const unsigned char* data, std::size_t size) {
    auto* capture = static_cast<CommandCapture*>(context);
    if (capture->output_fails) return false;
    if (std::find(capture->full->begin(), capture->full->end(), name) != capture->full->end()) return false;
    // The room applies to each file separately, but filled then refuses writes to all files. With
    // room 10 and 8 bytes held, a write of 3 is refused whole, and so is a later write of 1 that
    // would have fitted.
    if (capture->filled || capture->begun[name].size() + size > capture->room) {
        capture->filled = true;
        return false;
    }
    capture->begun[name].append(reinterpret_cast<const char*>(data), size);
    return true;
}

void command_file_end(void* context, const char* name, bool kept) {
    auto* capture = static_cast<CommandCapture*>(context);
    if (kept) {
        // A kept file that never received a write is still recorded, as an empty string, because
        // the lookup creates its entry.
        capture->result.written[name] = capture->begun[name];
    } else {
        capture->result.dropped.push_back(name);
    }
    // Lets a later file of the same name start empty instead of being appended to this one.
    capture->begun.erase(name);
}

}  // namespace

CommandResult run_command_line(const std::vector<std::string>& arguments, const Files& files,
                               const std::string& input) {
    std::vector<quindle::MemoryFile> table = memory_files(files);
    std::vector<std::string> words{"quindle"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers are taken only once words is complete; adding to it afterwards could move the
    // strings and leave argv dangling.
    for (std::string& word : words) argv.push_back(word.data());
    // Ends argv with a null pointer as for a real main; the count passed below comes from words
    // and leaves it out.
    argv.push_back(nullptr);
    CommandCapture capture;
    capture.output_fails = files.output_fails;
    capture.full = &files.full;
    capture.room = files.room;
    quindle::MemoryHost host;
    host.files = table.data();
    host.file_count = static_cast<int>(table.size());
    host.console_input = reinterpret_cast<const unsigned char*>(input.data());
    host.console_input_size = input.size();
    host.sink = command_sink;
    host.file_sink = command_file_sink;
    host.file_end = command_file_end;
    host.context = &capture;
    capture.result.status =
        quindle::run_command_in_memory(host, quindle::run_command, static_cast<int>(words.size()), argv.data());
    // Tests that drive parts of the compiler without a whole run find the
    // state a dialogue leaves, whatever ran before them.
    quindle::command_mode = false;
    quindle::optimize_code = false;
    return capture.result;
}

// The answers are consumed in order, one per line, and the last one is an empty line. The name
// in.c must match the table entry.
Result compile_source(const std::string& source) {
    return compile("n\ny\nn\nout.asm\nin.c\n\n", Files{{{"in.c", source}}, {}, false});
}

// Differs from compile_source only in the first answer.
Result compile_source_echoed(const std::string& source) {
    return compile("y\ny\nn\nout.asm\nin.c\n\n", Files{{{"in.c", source}}, {}, false});
}

// Returns the text between the start-up code and the closing comment. The line feed before that
// comment belongs to the marker, so the last code line comes back without one.
std::string code_of(const Result& run) {
    const std::string& out = run.output;
    std::size_t start = 0;
    // Skip the banner comments, the ";" line and the start-up code.
    const char* last_header_lines[] = {"\tCALL QZEXIT\n", ";\n"};
    // The order matters: ";\n" is tried only if the exit call is absent, and with neither marker
    // the result starts at the beginning of the output.
    for (const char* marker : last_header_lines) {
        std::size_t at = out.find(marker);
        if (at != std::string::npos) {
            start = at + std::strlen(marker);
            break;
        }
    }
    std::size_t end = out.rfind("\n; --- End of Compilation ---\n");
    // An end before start would make the unsigned length below wrap around, so the rest of the
    // output is taken instead.
    if (end == std::string::npos || end < start) end = out.size();
    return out.substr(start, end - start);
}

// Cuts after the first filename prompt only; later prompts remain in the result. Without any
// prompt the whole console text is returned.
std::string reports_of(const Result& run) {
    std::size_t at = run.console.find("Input filename? ");
    if (at == std::string::npos) return run.console;
    return run.console.substr(at + std::strlen("Input filename? "));
}

}  // namespace quindle_test
