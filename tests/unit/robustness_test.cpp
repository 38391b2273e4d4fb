// Input that must not break the compiler: the inputs the fuzzers found (kept
// in tests/fuzz/regressions/), deep nesting of expressions and statements,
// and an include file that exists but cannot be opened.
//
// The runs that could crash or hang are made in a child process, so that a
// fault shows as a failed case instead of ending (or stalling) the whole test
// program; the child is stopped if it has not finished after 20 seconds.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "harness.h"
#include "host/host.h"

using quindle_test::code_of;
using quindle_test::compile;
using quindle_test::compile_source;
using quindle_test::Files;
using quindle_test::lf;
using quindle_test::reports_of;
using quindle_test::Result;

namespace {

const char standard_answers[] = "n\ny\nn\nout.asm\nin.c\n\n";

// ---- Runs in a child process ----------------------------------------------

// What the child keeps of each stream; a run that goes on writing past this
// is cut, so that a compiler stuck in a loop cannot exhaust memory.
constexpr std::size_t kept_bytes = 4u << 20;
constexpr unsigned watchdog_seconds = 20;

struct Capture {
    std::string streams[3];  // console, errors, output file
    bool cut = false;
};

bool keep(void* context, quindle::HostStream stream, const unsigned char* data, std::size_t size) {
    auto* capture = static_cast<Capture*>(context);
    std::string& text = capture->streams[static_cast<int>(stream)];
    std::size_t room = kept_bytes - std::min(kept_bytes, text.size());
    if (size > room) capture->cut = true;
    text.append(reinterpret_cast<const char*>(data), std::min(size, room));
    return true;
}

void run_compiler() { quindle::main(); }

void write_all(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n <= 0) _exit(3);
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

struct Outcome {
    std::string failure;  // how the child ended when it did not end with a result
    bool cut = false;     // the run wrote more than kept_bytes to a stream
    Result run;
};

// One compilation in a child process: in.c holds source, locked.h exists but
// cannot be opened, as for the fuzzers.
Outcome compile_in_child(const std::string& answers, const std::string& source) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) ADD_FAILURE() << "pipe: " << std::strerror(errno);
    pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        ::alarm(watchdog_seconds);
        const quindle::MemoryFile files[] = {
            {"in.c", reinterpret_cast<const unsigned char*>(source.data()), source.size()},
            {"locked.h", nullptr, 0},
        };
        Capture capture;
        quindle::MemoryHost host;
        host.files = files;
        host.file_count = 2;
        host.console_input = reinterpret_cast<const unsigned char*>(answers.data());
        host.console_input_size = answers.size();
        host.sink = keep;
        host.context = &capture;
        int status = quindle::run_in_memory(host, run_compiler);
        int header[5] = {status, capture.cut ? 1 : 0};
        for (int i = 0; i < 3; ++i) header[2 + i] = static_cast<int>(capture.streams[i].size());
        write_all(pipe_ends[1], header, sizeof header);
        for (const std::string& text : capture.streams) write_all(pipe_ends[1], text.data(), text.size());
        _exit(0);
    }
    ::close(pipe_ends[1]);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(pipe_ends[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe_ends[0]);
    int wait_status = 0;
    ::waitpid(child, &wait_status, 0);
    Outcome outcome;
    int header[5];
    if (WIFSIGNALED(wait_status)) {
        int sig = WTERMSIG(wait_status);
        outcome.failure = sig == SIGALRM ? "it did not finish within the watchdog's time"
                                         : "it was ended by signal " + std::to_string(sig) + " (" + strsignal(sig) + ")";
        return outcome;
    }
    if (!WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != 0 || bytes.size() < sizeof header) {
        outcome.failure = "it ended with exit status " + std::to_string(WEXITSTATUS(wait_status)) +
                          " before handing over its result (a sanitizer report?)";
        return outcome;
    }
    std::memcpy(header, bytes.data(), sizeof header);
    outcome.run.status = header[0];
    outcome.cut = header[1] != 0;
    std::size_t at = sizeof header;
    std::string* targets[3] = {&outcome.run.console, &outcome.run.errors, &outcome.run.raw_output};
    for (int i = 0; i < 3; ++i) {
        std::size_t size = static_cast<std::size_t>(header[2 + i]);
        *targets[i] = bytes.substr(at, size);
        at += size;
    }
    outcome.run.console = lf(outcome.run.console);
    outcome.run.errors = lf(outcome.run.errors);
    outcome.run.output = lf(outcome.run.raw_output);
    return outcome;
}

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A run that ended as a run must: with the summary and status 0, or with
// "Compilation aborted." and status 1.
void expect_clean_end(const Outcome& o, const std::string& what) {
    ASSERT_EQ(o.failure, "") << what << ": the compilation did not end as a run";
    EXPECT_FALSE(o.cut) << what << ": the run wrote more than " << kept_bytes << " bytes to one stream";
    if (o.run.status == 0) {
        EXPECT_TRUE(ends_with(o.run.console, " errors in compilation.\n")) << what;
        EXPECT_EQ(o.run.errors, "") << what;
    } else {
        EXPECT_EQ(o.run.status, 1) << what;
        EXPECT_TRUE(ends_with(o.run.console, "\nCompilation aborted.\n")) << what;
        EXPECT_EQ(o.run.errors, "\aExit Code: 1\n") << what;
    }
}

// ---- The fuzzers' reproducers ---------------------------------------------

std::filesystem::path regressions_folder() {
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "regressions";
}

// source-* files hold source text for the standard answers; dialogue-* files
// hold answers, a 0 byte and the source text.
TEST(FuzzReproducers, EveryOneEndsCleanly) {
    std::filesystem::path folder = regressions_folder();
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string answers = standard_answers;
        std::string source = bytes;
        if (name.rfind("dialogue-", 0) == 0) {
            std::size_t zero = bytes.find('\0');
            answers = bytes.substr(0, zero);
            source = zero == std::string::npos ? "" : bytes.substr(zero + 1);
        } else if (name.rfind("source-", 0) != 0) {
            continue;
        }
        expect_clean_end(compile_in_child(answers, source), name);
    }
}

// ---- Deep nesting -----------------------------------------------------------

const std::string header = quindle_test::output_header + quindle_test::startup_code;

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// count copies of token, as lines of per_line tokens each.
std::string token_lines(const std::string& token, int count, int per_line) {
    std::string out;
    for (int i = 0; i < count; i += per_line) out += repeat(token, std::min(per_line, count - i)) + "\n";
    return out;
}

// main's body, after the lines "int x;", "main()" and "{".
std::string program(const std::string& body) { return "int x;\nmain()\n{\n" + body + "}\n"; }

std::string summary(int errors) {
    return "\nInput filename? \nThere were " + std::to_string(errors) + " errors in compilation.\n";
}

std::string nested_ifs_code(int count) {
    std::string code = "QZMAIN:\n";
    for (int k = 1; k <= count; ++k) code += "\tLHLD QZX\n\tMOV A,H\n\tORA L\n\tJZ CC" + std::to_string(k + 1) + "\n";
    return code;
}

struct NestingCase {
    const char* name;
    std::string source;
    int status;
    std::string output;   // the whole output file
    std::string reports;  // the console from the first input file on
};

void PrintTo(const NestingCase& c, std::ostream* os) { *os << c.name; }

class DeepNesting : public ::testing::TestWithParam<NestingCase> {};

TEST_P(DeepNesting, CompilesOrStopsWithAReport) {
    const NestingCase& c = GetParam();
    Outcome o = compile_in_child(standard_answers, c.source);
    expect_clean_end(o, c.name);
    EXPECT_EQ(o.run.status, c.status);
    EXPECT_EQ(o.run.output, c.output);
    EXPECT_EQ(reports_of(o.run), c.reports);
}

// Expressions count one level for the right side of every assignment and
// one for every operand of the unary level: the right side of "x =" is
// level 1, its operand level 2, and the operand inside the k-th parenthesis
// (or after the k-th unary minus) level k + 2. Statements count one level
// for main's body and one for every statement inside it. Level 1001 is
// refused: the report stands where the cursor is when that level begins,
// and the run ends as an aborted one.
std::vector<NestingCase> nesting_cases() {
    const std::string store_x = "\tSHLD QZX\n\tRET\n";
    const std::string storage = "QZX:\tDS 2\n";
    const std::string trailer = "\n; --- End of Compilation ---\n";
    const std::string progress = "====== main()\n";
    const std::string aborted = "\nCompilation aborted.\n";
    std::vector<NestingCase> cases;

    cases.push_back({"500 parentheses",
                     program("x =\n" + token_lines("(", 500, 50) + "1\n" + token_lines(")", 500, 50) + ";\n"), 0,
                     header + "QZMAIN:\n\tLXI H,1\n" + store_x + storage + trailer, progress + summary(0)});

    cases.push_back({"500 unary minus signs", program("x =\n" + token_lines("- ", 500, 25) + "1;\n"), 0,
                     header + "QZMAIN:\n\tLXI H,1\n" + repeat("\tCALL CCNEG\n", 500) + store_x + storage + trailer,
                     progress + summary(0)});

    std::string labels;
    for (int k = 500; k >= 1; --k) labels += "CC" + std::to_string(k + 1) + ":\n";
    cases.push_back({"500 nested if statements", program(token_lines("if (x) ", 500, 10) + ";\n"), 0,
                     header + nested_ifs_code(500) + labels + "\tRET\n" + storage + trailer, progress + summary(0)});

    cases.push_back({"500 nested blocks", program(token_lines("{", 500, 50) + token_lines("}", 500, 50)), 0,
                     header + "QZMAIN:\n\tRET\n" + storage + trailer, progress + summary(0)});

    // The 999th "(" is the last but one of line 24 (lines 5 to 24 hold
    // 20 x 50).
    cases.push_back({"2000 parentheses",
                     program("x =\n" + token_lines("(", 2000, 50) + "1\n" + token_lines(")", 2000, 50) + ";\n"), 1,
                     header + "QZMAIN:\n",
                     progress + "\aLine 24, main + 22: expression nested too deeply\n" + std::string(50, '(') + "\n" +
                         std::string(49, ' ') + "^\n" + aborted});

    // Ten signs a line: the 999th is the last but one of line 104.
    cases.push_back({"2000 unary minus signs", program("x =\n" + token_lines(" -", 2000, 10) + "1;\n"), 1,
                     header + "QZMAIN:\n",
                     progress + "\aLine 104, main + 102: expression nested too deeply\n" + repeat(" -", 10) + "\n" +
                         std::string(18, ' ') + "^\n" + aborted});

    // One "if (x)" a line, the k-th on line k + 3: the 999th if is level
    // 1000, and its branch would be level 1001.
    cases.push_back({"2000 nested if statements", program(token_lines("if (x)", 2000, 1) + ";\n"), 1,
                     header + nested_ifs_code(999),
                     progress + "\aLine 1002, main + 1000: statements nested too deeply\nif (x)\n      ^\n" + aborted});

    // main's body is level 1 and the k-th "{" inside it level k + 1: the
    // statement that would be the 1000th "{" is refused, with the cursor on
    // it (the 20th of line 53).
    cases.push_back({"2000 nested blocks", program(token_lines("{", 2000, 20) + token_lines("}", 2000, 20)), 1,
                     header + "QZMAIN:\n",
                     progress + "\aLine 53, main + 51: statements nested too deeply\n" + std::string(20, '{') + "\n" +
                         std::string(19, ' ') + "^\n" + aborted});
    return cases;
}

// Case names as test names: "500 parentheses" becomes _500_parentheses.
std::string case_name(const ::testing::TestParamInfo<NestingCase>& info) {
    std::string name = "_";
    for (const char* p = info.param.name; *p != 0; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, DeepNesting, ::testing::ValuesIn(nesting_cases()), case_name);

// A chain of assignments nests on the right (x = x = ... = 1) without
// passing a parenthesis; a very long one must still end cleanly, compiled
// or stopped with a report.
TEST(DeepNestingChain, LongAssignmentChainEndsCleanly) {
    std::string source = program(token_lines("x = ", 200000, 15) + "1;\n");
    Outcome o = compile_in_child(standard_answers, source);
    expect_clean_end(o, "200000 assignments in a chain");
}

// ---- Files that exist but cannot be opened --------------------------------

TEST(UnopenableFiles, IncludeFileIsReportedAndTheIncludingFileGoesOn) {
    Result run = compile(standard_answers,
                         Files{{{"in.c", "int a;\n#include locked.h\nint b;\n"}}, {"locked.h"}, false});
    EXPECT_EQ(code_of(run), "QZA:\tDS 2\nQZB:\tDS 2\n");
    EXPECT_EQ(reports_of(run),
              "#include locked.h\n"
              "\aLine 2, (start of file) + 2: Open failure on include file\n"
              "#include locked.h\n"
              "         ^\n" +
                  summary(1));
    EXPECT_EQ(run.status, 0);
}

}  // namespace
