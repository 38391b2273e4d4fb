// Every example of the user's manual (docs/manual.md), compiled with the
// quindle executable and, where it is a whole program, run with
// tools/run8080, so that the manual cannot drift from the compiler.
//
// The manual marks its examples with the info strings of fenced blocks:
//   ```c program ...   a whole program, compiled and run
//   ```c file ...      top-level source text, compiled
//   ```c body ...      statements, compiled inside a function of their own
// followed by words: name=FILE (also saved as FILE in the working directory
// of every example, for #include), errors=N, status=N, echo, module, first,
// globals, labels=N (the dialogue answers, see answers_for), std=c89 (the
// example is C89: compiled by the command line with -std=c89, its reports on
// standard error in place of the console, and run at that level).
// The blocks after an example, up to the next example, may be
//   ```output   the program's standard output, exactly
//   ```input    the program's standard input
//   ```asm      lines that appear one after the other in the output file
//   ```console  lines that appear one after the other on the console
// An ```answers block is a dialogue example: a file of answers given to
// quindle on standard input, with ```console blocks after it.
// Other blocks (```text, ```sh) are illustrations and are not run.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Block {
    int line = 0;          // line of the opening fence, counted from 1
    std::string info;      // the info string after the backticks
    std::string text;      // the content, every line ending in "\n"
};

struct Example {
    int line = 0;
    std::string kind;  // program, file, body, answers
    std::string text;
    std::map<std::string, std::string> words;  // name=FILE and the like; flags map to ""
    std::vector<std::string> outputs, inputs, asms, consoles;
    std::vector<std::string> problems;  // markup that the test cannot use
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::vector<std::string> split_words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::vector<Block> fenced_blocks(const std::string& markdown) {
    std::vector<Block> blocks;
    std::istringstream in(markdown);
    std::string line;
    int number = 0;
    Block* open = nullptr;
    while (std::getline(in, line)) {
        ++number;
        if (line.compare(0, 3, "```") == 0) {
            if (open) {
                open = nullptr;
            } else {
                blocks.push_back(Block{number, line.substr(3), ""});
                open = &blocks.back();
            }
        } else if (open) {
            open->text += line + "\n";
        }
    }
    return blocks;
}

const char* const known_words[] = {"name", "errors", "status", "echo", "module", "first", "globals", "labels", "std"};

std::vector<Example> manual_examples() {
    std::vector<Example> examples;
    for (const Block& block : fenced_blocks(read_file(QUINDLE_MANUAL))) {
        std::vector<std::string> words = split_words(block.info);
        std::string lang = words.empty() ? "" : words[0];
        if (lang == "c" || lang == "answers") {
            Example ex;
            ex.line = block.line;
            ex.text = block.text;
            if (lang == "answers") {
                ex.kind = "answers";
            } else if (words.size() < 2) {
                ex.problems.push_back("a c block without a kind (program, file or body)");
            } else {
                ex.kind = words[1];
                if (ex.kind != "program" && ex.kind != "file" && ex.kind != "body")
                    ex.problems.push_back("unknown kind " + ex.kind);
            }
            for (size_t i = lang == "c" ? 2 : 1; i < words.size(); ++i) {
                std::string key = words[i], value;
                if (auto eq = key.find('='); eq != std::string::npos) {
                    value = key.substr(eq + 1);
                    key = key.substr(0, eq);
                }
                bool known = false;
                for (const char* k : known_words) known = known || key == k;
                if (!known) ex.problems.push_back("unknown word " + words[i]);
                ex.words[key] = value;
            }
            examples.push_back(ex);
        } else if (lang == "output" || lang == "input" || lang == "asm" || lang == "console") {
            if (examples.empty()) continue;  // reported by the markup test below
            Example& ex = examples.back();
            if (lang == "output") ex.outputs.push_back(block.text);
            if (lang == "input") ex.inputs.push_back(block.text);
            if (lang == "asm") ex.asms.push_back(block.text);
            if (lang == "console") ex.consoles.push_back(block.text);
        }
    }
    for (Example& ex : examples) {
        if (ex.kind == "program" && ex.outputs.size() != 1)
            ex.problems.push_back("a program needs exactly one output block");
        if (ex.kind != "program" && (!ex.outputs.empty() || !ex.inputs.empty()))
            ex.problems.push_back("output and input blocks belong to programs only");
        if (ex.inputs.size() > 1) ex.problems.push_back("more than one input block");
        if (ex.kind == "answers" && ex.consoles.empty())
            ex.problems.push_back("an answers block needs a console block");
    }
    return examples;
}

// How gtest shows an example in its messages and test names.
void PrintTo(const Example& ex, std::ostream* os) { *os << ex.kind << " example at line " << ex.line; }

const std::vector<Example>& all_examples() {
    static const std::vector<Example> examples = manual_examples();
    return examples;
}

// The source files that examples save under a name, for the others to include.
void write_named_files(const fs::path& dir) {
    for (const Example& ex : all_examples()) {
        auto name = ex.words.find("name");
        if (name != ex.words.end()) write_file(dir / name->second, ex.text);
    }
}

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs argv[0] with the arguments in dir, standard input from a file.
Outcome run_program(const std::vector<std::string>& argv, const fs::path& dir, const std::string& input,
                const std::vector<std::string>& env = {}) {
    fs::path in = dir / ".stdin", out = dir / ".stdout", err = dir / ".stderr";
    write_file(in, input);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(120);
        int fd_in = open(in.c_str(), O_RDONLY);
        int fd_out = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int fd_err = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd_in < 0 || fd_out < 0 || fd_err < 0) _exit(121);
        dup2(fd_in, 0);
        dup2(fd_out, 1);
        dup2(fd_err, 2);
        for (const std::string& e : env) putenv(strdup(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(122);
    }
    Outcome run;
    int wstatus = 0;
    if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
    run.out = read_file(out);
    run.err = read_file(err);
    return run;
}

// CR LF to LF, and without the bells of the error reports.
std::string console_text(const std::string& raw) {
    std::string text;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        if (raw[i] == '\a') continue;
        text += raw[i];
    }
    return text;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Trailing blanks are invisible in the manual; the comparison leaves them out.
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// True when the lines of part stand, one after the other, among the lines of
// whole. The first line may end a longer line: on the console an error report
// begins where the cursor stands, which after an answer from a file is just
// after the question.
bool contains_lines(const std::string& whole, const std::string& part) {
    std::vector<std::string> w = lines_of(whole), p = lines_of(part);
    if (p.empty()) return true;
    for (size_t i = 0; i + p.size() <= w.size(); ++i) {
        if (!ends_with(w[i], p[0])) continue;
        size_t k = 1;
        while (k < p.size() && w[i + k] == p[k]) ++k;
        if (k == p.size()) return true;
    }
    return false;
}

// The dialogue answers for an example: by default no source text, the whole
// program at once, no pause.
std::string answers_for(const Example& ex, const std::string& source_name) {
    auto has = [&](const char* word) { return ex.words.count(word) != 0; };
    std::string answers = has("echo") ? "y\n" : "n\n";
    if (has("module")) {
        answers += "n\n";
        answers += has("globals") ? "y\n" : "n\n";
        answers += has("first") ? "y\n" : "n\n";
        answers += (has("labels") ? ex.words.at("labels") : "0") + "\n";
    } else {
        answers += "y\n";
    }
    answers += "n\nout.asm\n" + source_name + "\n\n";
    return answers;
}

std::string source_of(const Example& ex) {
    if (ex.kind != "body") return ex.text;
    std::string wrapped = "example()\n{\n";
    std::istringstream in(ex.text);
    for (std::string line; std::getline(in, line);) wrapped += (line.empty() ? "" : "    ") + line + "\n";
    return wrapped + "}\n";
}

int number_word(const Example& ex, const char* word) {
    auto w = ex.words.find(word);
    return w == ex.words.end() ? 0 : std::stoi(w->second);
}

class ManualExample : public ::testing::TestWithParam<Example> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quindle-manual.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        write_named_files(dir_);
    }
    // Runs the program with tools/run8080 and compares its output, and its
    // status where the manual states it.
    void run_and_compare(const Example& ex, const std::string& name, bool optimized);
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    fs::path dir_;
};

TEST_P(ManualExample, AgreesWithTheCompiler) {
    const Example& ex = GetParam();
    ASSERT_TRUE(ex.problems.empty()) << "manual line " << ex.line << ": " << ex.problems.front();
    SCOPED_TRACE("the example at line " + std::to_string(ex.line) + " of docs/manual.md");

    if (ex.kind == "answers") {
        Outcome run = run_program({QUINDLE_BINARY}, dir_, ex.text);
        EXPECT_EQ(run.status, 0);
        std::string console = console_text(run.out);
        for (const std::string& part : ex.consoles)
            EXPECT_TRUE(contains_lines(console, part)) << "expected on the console:\n" << part
                                                       << "console:\n" << console;
        return;
    }

    std::string name = ex.words.count("name") ? ex.words.at("name") : "example.c";
    write_file(dir_ / name, source_of(ex));
    if (ex.words.count("std")) {
        // A C89 example: the command line, whose reports go to standard error.
        int errors = number_word(ex, "errors");
        Outcome run = run_program({QUINDLE_BINARY, "-std=" + ex.words.at("std"), "-o", "out.asm", name}, dir_, "");
        EXPECT_EQ(run.status, errors == 0 ? 0 : 1) << run.err;
        if (errors != 0) {
            std::string count = std::to_string(errors) + (errors == 1 ? " error generated." : " errors generated.");
            EXPECT_TRUE(contains_lines(run.err, count)) << "expected: " << count << "\nreports:\n" << run.err;
        }
        for (const std::string& part : ex.consoles)
            EXPECT_TRUE(contains_lines(run.err, part)) << "expected in the reports:\n" << part << "reports:\n" << run.err;
        if (errors == 0) {
            std::string output = console_text(read_file(dir_ / "out.asm"));
            for (const std::string& part : ex.asms)
                EXPECT_TRUE(contains_lines(output, part)) << "expected in the output:\n" << part << "output:\n" << output;
        }
        if (ex.kind == "program") run_and_compare(ex, name, false);
        return;
    }
    Outcome run = run_program({QUINDLE_BINARY}, dir_, answers_for(ex, name));
    ASSERT_EQ(run.status, 0) << run.err;
    std::string console = console_text(run.out);
    std::string summary =
        "\nThere were " + std::to_string(number_word(ex, "errors")) + " errors in compilation.";
    EXPECT_TRUE(contains_lines(console, summary)) << "expected: " << summary << "\nconsole:\n" << console;
    for (const std::string& part : ex.consoles)
        EXPECT_TRUE(contains_lines(console, part)) << "expected on the console:\n" << part << "console:\n"
                                                   << console;
    std::string output = console_text(read_file(dir_ / "out.asm"));
    for (const std::string& part : ex.asms)
        EXPECT_TRUE(contains_lines(output, part)) << "expected in the output:\n" << part << "output:\n" << output;

    if (ex.kind != "program") return;
    run_and_compare(ex, name, false);
}

// A whole program built with -O writes the same and ends the same.
class ManualProgram : public ManualExample {};

TEST_P(ManualProgram, AgreesWhenOptimized) {
    const Example& ex = GetParam();
    ASSERT_TRUE(ex.problems.empty()) << "manual line " << ex.line << ": " << ex.problems.front();
    SCOPED_TRACE("the example at line " + std::to_string(ex.line) + " of docs/manual.md, built with -O");
    std::string name = ex.words.count("name") ? ex.words.at("name") : "example.c";
    write_file(dir_ / name, source_of(ex));
    run_and_compare(ex, name, true);
}

void ManualExample::run_and_compare(const Example& ex, const std::string& name, bool optimized) {
    if (std::string(EMU8080_BINARY).empty()) GTEST_SKIP() << "emu8080 is not built (libz80ex-dev missing)";
    if (!fs::exists(QUINDLE_RUN8080)) GTEST_SKIP() << QUINDLE_RUN8080 << " is missing";
    std::vector<std::string> env = {std::string("RUN8080_QUINDLE=") + QUINDLE_BINARY,
                                    std::string("RUN8080_EMU=") + EMU8080_BINARY};
    if (optimized) env.push_back("RUN8080_OPT=1");
    if (ex.words.count("std")) env.push_back("RUN8080_STD=" + ex.words.at("std"));
    if (fs::is_directory(QUINDLE_LIBDIR)) env.push_back(std::string("QCC_LIBDIR=") + QUINDLE_LIBDIR);
    Outcome program = run_program({"bash", QUINDLE_RUN8080, name}, dir_, ex.inputs.empty() ? "" : ex.inputs[0], env);
    // The program runs on CP/M, where a line ends in CR LF.
    std::string expected;
    for (char c : ex.outputs[0]) {
        if (c == '\n') expected += '\r';
        expected += c;
    }
    EXPECT_EQ(program.out, expected) << program.err;
    // A main that ends without return leaves whatever HL holds as the status,
    // so the status is compared only where the manual states it.
    if (ex.words.count("status")) {
        EXPECT_EQ(program.status, number_word(ex, "status")) << program.err;
    }
}

std::string example_name(const ::testing::TestParamInfo<Example>& info) {
    return info.param.kind + "_at_line_" + std::to_string(info.param.line);
}

INSTANTIATE_TEST_SUITE_P(Manual, ManualExample, ::testing::ValuesIn(all_examples()), example_name);

std::vector<Example> program_examples() {
    std::vector<Example> programs;
    for (const Example& ex : all_examples()) {
        if (ex.kind == "program") programs.push_back(ex);
    }
    return programs;
}

INSTANTIATE_TEST_SUITE_P(Manual, ManualProgram, ::testing::ValuesIn(program_examples()), example_name);

// The markup itself: blocks of expected text must follow an example, and the
// manual must hold examples of every kind, or the extraction above is broken.
TEST(ManualMarkup, ExpectedTextFollowsAnExample) {
    bool seen_example = false;
    for (const Block& block : fenced_blocks(read_file(QUINDLE_MANUAL))) {
        std::vector<std::string> words = split_words(block.info);
        std::string lang = words.empty() ? "" : words[0];
        if (lang == "c" || lang == "answers") seen_example = true;
        if (lang == "output" || lang == "input" || lang == "asm" || lang == "console") {
            EXPECT_TRUE(seen_example) << "the " << lang << " block at line " << block.line
                                      << " follows no example";
        }
    }
    std::map<std::string, bool> kinds;
    for (const Example& ex : all_examples()) kinds[ex.kind] = true;
    for (const char* kind : {"program", "file", "body", "answers"})
        EXPECT_TRUE(kinds[kind]) << "no example of the kind " << kind << " found in " << QUINDLE_MANUAL;
}

}  // namespace
