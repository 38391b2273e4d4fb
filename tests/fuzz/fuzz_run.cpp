#include "fuzz_run.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <vector>
#include <cstring>
#include <string_view>

#include "driver/command.h"
#include "driver/driver.h"
#include "host/host.h"
#include "optimizer/optimizer.h"

namespace quindle_fuzz {

const char standard_answers[] = "n\ny\nn\nout.asm\nin.c\n\n";

namespace {

struct Run {
    std::string console;
    std::string errors;
    std::string output;
    bool output_fails = false;
    int status = 0;
};

bool sink(void* context, quindle::HostStream stream, const unsigned char* data, std::size_t size) {
    auto* run = static_cast<Run*>(context);
    const char* text = reinterpret_cast<const char*>(data);
    switch (stream) {
        case quindle::HostStream::standard_output: run->console.append(text, size); break;
        case quindle::HostStream::standard_error: run->errors.append(text, size); break;
        case quindle::HostStream::output_file:
            if (run->output_fails) return false;
            run->output.append(text, size);
            break;
    }
    return true;
}

void run_compiler() { quindle::main(); }

[[noreturn]] void fail(const char* what, const Run& run) {
    std::fprintf(stderr, "quindle fuzz check failed: %s (status %d)\n", what, run.status);
    std::size_t tail = run.console.size() > 400 ? run.console.size() - 400 : 0;
    std::fprintf(stderr, "console ends with:\n%s\n", run.console.c_str() + tail);
    std::abort();
}

bool ends_with(const std::string& text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whether the reports tell of an error. Their last line, the count ("2
// warnings and 1 error generated."), tells it: a source line shown under a
// warning may hold any text, ": error: " too.
bool reports_an_error(const std::string& reports) {
    if (!ends_with(reports, " generated.\n")) return false;
    std::size_t last = reports.rfind('\n', reports.size() - 2);
    return reports.find(" error", last == std::string::npos ? 0 : last) != std::string::npos;
}

bool holds_line(const std::string& text, std::string_view line) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view candidate(text.data() + start, end - start);
        if (!candidate.empty() && candidate.back() == '\r') candidate.remove_suffix(1);
        if (candidate == line) return true;
        start = end + 1;
    }
    return false;
}

// An empty source still needs a non-null pointer: null marks a file that
// cannot be opened.
const unsigned char nothing = 0;

Run compile_once(const std::string& answers, const unsigned char* source, std::size_t source_size) {
    const quindle::MemoryFile files[] = {
        {"in.c", source_size != 0 ? source : &nothing, source_size},
        {"locked.h", nullptr, 0},
    };
    Run run;
    run.output_fails = holds_line(answers, "full.asm");
    quindle::MemoryHost host;
    host.files = files;
    host.file_count = 2;
    host.console_input = reinterpret_cast<const unsigned char*>(answers.data());
    host.console_input_size = answers.size();
    host.sink = sink;
    host.context = &run;
    run.status = quindle::run_in_memory(host, run_compiler);
    return run;
}

void check_ending(const Run& run) {
    if (run.status == 0) {
        if (!ends_with(run.console, " errors in compilation.\r\n")) fail("a completed run without its summary", run);
        if (!run.errors.empty()) fail("a completed run wrote to standard error", run);
        if (!run.output.empty() && !ends_with(run.output, "\r\n; --- End of Compilation ---\r\n")) {
            fail("a completed run left its output file without the trailer", run);
        }
    } else if (run.status == 1) {
        if (!ends_with(run.console, "\r\nCompilation aborted.\r\n")) fail("an early end without \"Compilation aborted.\"", run);
        if (run.errors != "\aExit Code: 1\r\n") fail("an early end without its exit-code line", run);
    } else {
        fail("an exit status other than 0 and 1", run);
    }
}

struct CommandRun {
    Run run;
    std::string begun;  // what was written to out.asm
    bool kept = false;
};

bool command_sink(void* context, quindle::HostStream stream, const unsigned char* data, std::size_t size) {
    auto* run = static_cast<CommandRun*>(context);
    (stream == quindle::HostStream::standard_error ? run->run.errors : run->run.console)
        .append(reinterpret_cast<const char*>(data), size);
    return true;
}

bool command_file_sink(void* context, const char*, const unsigned char* data, std::size_t size) {
    static_cast<CommandRun*>(context)->begun.append(reinterpret_cast<const char*>(data), size);
    return true;
}

void command_file_end(void* context, const char*, bool kept) {
    auto* run = static_cast<CommandRun*>(context);
    run->kept = kept;
    if (kept) run->run.output = run->begun;
}

// "quindle [OPTIONS] -o out.asm in.c" over in.c (and locked.h).
CommandRun compile_by_command(const unsigned char* source, std::size_t source_size,
                              std::initializer_list<const char*> options = {}) {
    const quindle::MemoryFile files[] = {
        {"in.c", source_size != 0 ? source : &nothing, source_size},
        {"locked.h", nullptr, 0},
    };
    CommandRun run;
    quindle::MemoryHost host;
    host.files = files;
    host.file_count = 2;
    host.sink = command_sink;
    host.file_sink = command_file_sink;
    host.file_end = command_file_end;
    host.context = &run;
    std::vector<std::string> words = {"quindle"};
    words.insert(words.end(), options.begin(), options.end());
    words.insert(words.end(), {"-o", "out.asm", "in.c"});
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    run.run.status =
        quindle::run_command_in_memory(host, quindle::run_command, static_cast<int>(words.size()), argv.data());
    return run;
}

std::string lines_but_instructions(const std::string& text);
std::string without_label_numbers(const std::string& lines);

// A C89 compilation ends with status 0 and its output kept (warnings at
// most), or with status 1, no output, and the count of its errors or
// "Compilation aborted." last.
void check_c89_ending(const CommandRun& command) {
    const Run& run = command.run;
    if (!run.console.empty()) fail("the C89 level wrote to standard output", run);
    if (run.status == 0) {
        if (!command.kept) fail("a C89 compilation without errors kept no output", run);
        if (reports_an_error(run.errors)) fail("a C89 compilation with errors ended with 0", run);
        return;
    }
    if (run.status != 1) fail("a C89 compilation ended with a status other than 0 and 1", run);
    if (command.kept) fail("a C89 compilation with errors kept its output", run);
    if (!ends_with(run.errors, " generated.\n") && !ends_with(run.errors, "Compilation aborted.\n")) {
        fail("a failed C89 compilation did not end with its count", run);
    }
}

// The same input as a C89 program: twice the same, and with -O the same
// reports and only instruction lines changed, and the code labels and
// the numbers of labels: -O's code generator makes labels of its own.
void check_c89(const unsigned char* source, std::size_t source_size) {
    CommandRun first = compile_by_command(source, source_size, {"-std=c89"});
    check_c89_ending(first);
    CommandRun second = compile_by_command(source, source_size, {"-std=c89"});
    if (second.run.status != first.run.status || second.run.errors != first.run.errors ||
        second.run.output != first.run.output) {
        fail("the same C89 input compiled twice gave different results", second.run);
    }
    CommandRun optimized = compile_by_command(source, source_size, {"-std=c89", "-O"});
    check_c89_ending(optimized);
    if (optimized.run.status != first.run.status || optimized.run.errors != first.run.errors) {
        fail("the optimized C89 run reported otherwise than the plain one", optimized.run);
    }
    if (without_label_numbers(lines_but_instructions(optimized.run.output)) !=
        without_label_numbers(lines_but_instructions(first.run.output))) {
        fail("the optimizer changed a C89 line that is not an instruction", optimized.run);
    }
}

// The count in the dialogue's summary line.
std::string dialogue_count(const Run& run) {
    std::size_t end = run.console.rfind(" errors in compilation.");
    std::size_t start = run.console.rfind("There were ", end);
    if (end == std::string::npos || start == std::string::npos) return "";
    start += std::strlen("There were ");
    return run.console.substr(start, end - start);
}

// The lines of a text that do not begin with a tab, each with its line end.
// The lines without the code labels (CCn: alone on a line) and without the
// number of a label CCn at the start of any other.
std::string without_label_numbers(const std::string& lines) {
    std::string kept;
    std::size_t start = 0;
    while (start < lines.size()) {
        std::size_t end = lines.find('\n', start);
        end = end == std::string::npos ? lines.size() : end + 1;
        std::size_t from = start;
        if (lines.compare(start, 2, "CC") == 0) {
            kept.append("CC");
            from = start + 2;
            while (from < end && lines[from] >= '0' && lines[from] <= '9') ++from;
            if (lines.compare(from, end - from, ":\r\n") == 0 || lines.compare(from, end - from, ":\n") == 0) {
                kept.resize(kept.size() - 2);
                from = end;
            }
        }
        kept.append(lines, from, end - from);
        start = end;
    }
    return kept;
}

std::string lines_but_instructions(const std::string& text) {
    std::string kept;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        if (text[start] != '\t') kept.append(text, start, end - start);
        start = end;
    }
    return kept;
}

// The same input with the optimizer on: it ends the same way, and only
// instruction lines differ (labels, comments, storage and the console stay
// as they were), every line of the output ending in CR LF. When writes to
// the output fail they fail at another place, so then only the ending is
// checked.
void check_optimized(const Run& plain, const std::string& answers, const unsigned char* source,
                     std::size_t source_size) {
    quindle::optimize_code = true;
    Run optimized = compile_once(answers, source, source_size);
    quindle::optimize_code = false;
    check_ending(optimized);
    if (optimized.output_fails) return;
    if (optimized.status != plain.status || optimized.console != plain.console || optimized.errors != plain.errors) {
        fail("the optimized run reported otherwise than the plain one", optimized);
    }
    for (std::size_t at = optimized.output.find('\n'); at != std::string::npos; at = optimized.output.find('\n', at + 1)) {
        if (at == 0 || optimized.output[at - 1] != '\r') fail("an optimized output line without CR LF", optimized);
    }
    if (lines_but_instructions(optimized.output) != lines_but_instructions(plain.output)) {
        fail("the optimizer changed a line that is not an instruction", optimized);
    }
}

}  // namespace

void compile_and_compare(const unsigned char* source, std::size_t source_size) {
    check_c89(source, source_size);
    Run dialogue = compile_once(standard_answers, source, source_size);
    check_ending(dialogue);
    CommandRun command = compile_by_command(source, source_size);
    const Run& run = command.run;
    if (!run.console.empty()) fail("the command line wrote to standard output", run);
    if (dialogue.status == 1) {
        if (run.status != 1 || !ends_with(run.errors, "Compilation aborted.\n")) fail("the dialogue aborted, the command line did not", run);
        if (command.kept) fail("an aborted command line kept its output", run);
        return;
    }
    // The command line names the C that V1.2 lacks in one error of its own,
    // in place of the dialogue's errors for the same text (so the counts
    // may differ, and it may fail where V1.2 compiles something else, as
    // "char *argv[]"), and it warns of V1.2's traps. It passes exactly the
    // programs it compiles as the dialogue does, and it never passes what
    // the dialogue reports as an error.
    std::string count = dialogue_count(dialogue);
    bool reports_errors = reports_an_error(run.errors);
    if (run.status == 0) {
        if (count != "0") fail("the command line passed what the dialogue reported as errors", run);
        if (reports_errors) fail("the command line reported an error and passed", run);
        if (!command.kept || run.output != dialogue.output) fail("the command line wrote another output", run);
        return;
    }
    if (run.status != 1 || !reports_errors || !ends_with(run.errors, " generated.\n")) {
        fail("the command line failed without reporting an error", run);
    }
    if (command.kept) fail("the command line kept its output after errors", run);
}

void compile_and_check(const std::string& answers, const unsigned char* source, std::size_t source_size) {
    Run first = compile_once(answers, source, source_size);
    check_ending(first);
    Run second = compile_once(answers, source, source_size);
    if (second.status != first.status || second.console != first.console || second.errors != first.errors ||
        second.output != first.output) {
        fail("the same input compiled twice gave different results", second);
    }
    check_optimized(first, answers, source, source_size);
}

}  // namespace quindle_fuzz
