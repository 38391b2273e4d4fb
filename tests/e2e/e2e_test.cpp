// The quindle executable on real files, real failing devices and a real
// terminal (a pseudo-terminal), run in a temporary folder: the dialogue and
// the command line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    std::string out;
    std::string err;
    int status = -1;
};

class Folder {
public:
    Folder() {
        char pattern[] = "/tmp/quindle-e2e-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~Folder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ / name, std::ios::binary) << text;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    fs::path path_;
};

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs quindle in the folder with the arguments (shell words) and the
// standard input from the file input; its streams are caught in files that
// are removed again.
Outcome run_in(const Folder& folder, const std::string& arguments, const std::string& input) {
    std::string command = "cd '" + folder.path().string() + "' && '" QUINDLE_BINARY "' " + arguments + " < " + input +
                          " > .stdout 2> .stderr";
    int raw = std::system(command.c_str());
    Outcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = slurp(folder.path() / ".stdout");
    o.err = slurp(folder.path() / ".stderr");
    fs::remove(folder.path() / ".stdout");
    fs::remove(folder.path() / ".stderr");
    return o;
}

// Runs quindle in the folder with the answers on standard input.
Outcome run_quindle(const Folder& folder, const std::string& answers) {
    folder.write(".answers", answers);
    return run_in(folder, "", ".answers");
}

const std::string header_crlf =
    ";<><><>   Quindle  V1.2  DOS--CP/M Cross Compiler   <><><>\r\n"
    ";<><><><><>   CP/M Large String Space Version   <><><><><>\r\n"
    ";<><><><><><><><><><>   By Orvatine   <><><><><><><><><><>\r\n"
    ";\r\n";

TEST(Files, OutputOfRealSourceFilesWithEveryLineEnd) {
    Folder f;
    f.write("crlf.c", "int a;\r\nint b;\r\n");
    f.write("lf.c", "int c;\nint d;");
    // Not the whole program: no start-up code, storage defined, labels from 0.
    Outcome o = run_quindle(f, "n\nn\ny\nn\n\nn\nout.asm\ncrlf.c\nlf.c\n\n");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(f.read("out.asm"), header_crlf +
                                     "QZA:\tDS 2\r\nQZB:\tDS 2\r\nQZC:\tDS 2\r\nQZD:\tDS 2\r\n"
                                     "\r\n; --- End of Compilation ---\r\n");
    EXPECT_NE(o.out.find("\r\nThere were 0 errors in compilation.\r\n"), std::string::npos);
}

// The output file's old contents are gone, however large, once the
// compilation writes to it; a file that is the output is refused as an
// input (here also through an include), so no source is read half written.
TEST(Files, AnOutputFileIsEmptiedWhenWrittenAndNeverRead) {
    Folder f;
    f.write("empty.c", "");
    f.write("old.asm", std::string(3 << 20, 'x'));
    Outcome o = run_quindle(f, "n\ny\nn\nold.asm\nempty.c\n\n");
    EXPECT_EQ(o.status, 0);
    std::string empty_program = f.read("old.asm");
    EXPECT_EQ(empty_program.find('x'), std::string::npos);
    EXPECT_EQ(empty_program.substr(0, header_crlf.size()), header_crlf);

    std::string program = "int a;\n/*" + std::string(1 << 20, ' ') + "*/\nmain() { a = 1; }\n";
    f.write("same.c", program);
    o = run_quindle(f, "n\ny\nn\nsame.c\nsame.c\n\n");
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("\r\nInput filename? \r\nOpen failure\r\nInput filename? \r\nThere were 0 errors"),
              std::string::npos)
        << o.out;
    EXPECT_EQ(f.read("same.c"), empty_program);

    f.write("inc.c", "#include same.asm\n");
    f.write("same.asm", program);
    o = run_quindle(f, "n\ny\nn\nsame.asm\ninc.c\n\n");
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("Open failure on include file"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("There were 1 errors in compilation."), std::string::npos) << o.out;
    EXPECT_EQ(f.read("same.asm").substr(0, header_crlf.size()), header_crlf);
}

TEST(Files, FullDiskEndsTheRunWithStatusOne) {
    Folder f;
    f.write("in.c", "int a;\nmain() { a = 1; }\n");
    Outcome o = run_quindle(f, "n\ny\nn\n/dev/full\nin.c\n\n");
    EXPECT_NE(o.out.find("Output file error\r\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\r\nCompilation aborted.\r\n"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("There were"), std::string::npos);
    EXPECT_EQ(o.err, "\aExit Code: 1\r\n");
    EXPECT_EQ(o.status, 1);
}

TEST(Files, OutputThatCannotBeCreatedGoesToTheConsole) {
    Folder f;
    Outcome o = run_quindle(f, "n\ny\nn\nno/such/folder/out.asm\n\n");
    EXPECT_NE(o.out.find("\aLine 0, (start of file) + 0: Open failure!\r\nno/such/folder/out.asm\r\n^\r\n"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find(header_crlf), std::string::npos);
    EXPECT_NE(o.out.find("There were 1 errors in compilation."), std::string::npos);
    EXPECT_EQ(o.status, 0);
}

TEST(Files, FolderAsInputIsAFileThatDoesNotOpen) {
    Folder f;
    fs::create_directory(f.path() / "sub");
    Outcome o = run_quindle(f, "n\ny\nn\nout.asm\nsub\n\n");
    EXPECT_NE(o.out.find("\r\nOpen failure\r\nInput filename? "), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("There were 0 errors in compilation."), std::string::npos);
}

TEST(Files, AnswersWithoutAnyInputEndTheRun) {
    Folder f;
    Outcome o = run_quindle(f, "");
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("There were 0 errors in compilation."), std::string::npos);
}

// ---- A real terminal --------------------------------------------------------

class Terminal {
public:
    explicit Terminal(const Folder& folder) {
        pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            if (chdir(folder.path().c_str()) != 0) _exit(99);
            execl(QUINDLE_BINARY, "quindle", static_cast<char*>(nullptr));
            _exit(98);
        }
    }
    ~Terminal() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }

    // Reads the screen until text appears (or a few seconds pass).
    bool wait_for(const std::string& text) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (screen_.find(text, seen_) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pump(100);
        }
        seen_ = screen_.find(text, seen_) + text.size();
        return true;
    }

    // Waits until the program has put the terminal into raw mode for a key.
    bool wait_for_raw_mode() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            termios t{};
            if (tcgetattr(master_, &t) == 0 && (t.c_lflag & ICANON) == 0) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            pump(20);
        }
    }

    void type(const std::string& keys) {
        ASSERT_TRUE(wait_for_raw_mode());
        ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Ends the program with a signal and waits until it has ended.
    void end_with(int signal) {
        kill(pid_, signal);
        waitpid(pid_, nullptr, 0);
        reaped_ = true;
    }

    int finish() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = 0;
        for (;;) {
            pump(20);
            pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) break;
            if (std::chrono::steady_clock::now() > deadline) return -1;
        }
        reaped_ = true;
        for (int i = 0; i < 5; ++i) pump(20);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The screen as the program wrote it: the terminal itself turns every
    // line feed into CR LF, which doubles the carriage returns.
    std::string screen() const {
        std::string text;
        for (std::size_t i = 0; i < screen_.size(); ++i) {
            if (screen_.compare(i, 3, "\r\r\n") == 0) continue;
            text += screen_[i];
        }
        return text;
    }

private:
    void pump(int milliseconds) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, milliseconds) > 0 && (p.revents & POLLIN) != 0) {
            char buffer[4096];
            ssize_t n = read(master_, buffer, sizeof buffer);
            if (n > 0) screen_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    int master_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    std::string screen_;
    std::size_t seen_ = 0;
};

TEST(Console, EditingKeysShapeTheAnswer) {
    Folder f;
    f.write("in.c", "int x;\n");
    Terminal t(f);
    ASSERT_TRUE(t.wait_for("(y,N) ? "));
    t.type("n\r");
    ASSERT_TRUE(t.wait_for("(Y,n) ? "));
    t.type("\ny\r");  // a line feed is ignored
    ASSERT_TRUE(t.wait_for("(y,N) ? "));
    t.type("n\r");
    ASSERT_TRUE(t.wait_for("Output filename? "));
    // abc, two Backspaces (one as DEL) and d give "ad".
    t.type("abc\b\x7f" "d\r");
    ASSERT_TRUE(t.wait_for("Input filename? "));
    // Ctrl-X empties what was typed, so "in.c" alone remains.
    t.type("zzz\x18in.c\r");
    ASSERT_TRUE(t.wait_for("Input filename? "));
    t.type("\r");
    EXPECT_EQ(t.finish(), 0);
    EXPECT_NE(t.screen().find("abc\b \b\b \bd\r\n"), std::string::npos) << t.screen();
    EXPECT_NE(t.screen().find("zzz\b \b\b \b\b \bin.c\r\n"), std::string::npos) << t.screen();
    EXPECT_NE(f.read("ad").find("QZX:\tDS 2\r\n"), std::string::npos);
    // The terminal is back in its normal mode.
    EXPECT_NE(t.screen().find("There were 0 errors in compilation."), std::string::npos);
}

TEST(Console, CtrlCEndsTheRunWithStatusSeven) {
    Folder f;
    Terminal t(f);
    ASSERT_TRUE(t.wait_for("(y,N) ? "));
    t.type("n\r");
    ASSERT_TRUE(t.wait_for("(Y,n) ? "));
    t.type("\x03");
    EXPECT_EQ(t.finish(), 7);
    EXPECT_NE(t.screen().find("\aExit Code: 7\r\n"), std::string::npos) << t.screen();
}

TEST(Console, CtrlCAtThePauseQuestionLeavesTheOutputFileWritten) {
    Folder f;
    f.write("in.c", "int 1;\n");
    Terminal t(f);
    const char* answers[] = {"n\r", "y\r", "y\r", "out.asm\r", "in.c\r"};
    const char* prompts[] = {"(y,N) ? ", "(Y,n) ? ", "(y,N) ? ", "Output filename? ", "Input filename? "};
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(t.wait_for(prompts[i]));
        t.type(answers[i]);
    }
    ASSERT_TRUE(t.wait_for("Continue (Y,n,g) ? "));
    t.type("\x03");
    EXPECT_EQ(t.finish(), 7);
    // The header was written before the error; the file was closed on the way out.
    EXPECT_EQ(f.read("out.asm").substr(0, header_crlf.size()), header_crlf);
}

// ---- The command line -----------------------------------------------------

// Runs quindle with arguments in the folder, standard input from /dev/null.
Outcome run_command(const Folder& folder, const std::string& arguments) { return run_in(folder, arguments, "/dev/null"); }

// The names in the folder, sorted.
std::vector<std::string> names_in(const Folder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using Names = std::vector<std::string>;

// Vim reads the reports with its own default 'errorformat' (GCC's form among
// others); every report is found, at its file, line and column.
TEST(CommandLine, VimFindsEveryReportAtItsPlace) {
    if (std::system("command -v vim > /dev/null 2>&1") != 0) GTEST_SKIP() << "vim is not installed";
    Folder f;
    f.write("main.c", "int a;\n#include defs.h\nmain() {\n\ta = 1\n}\n\tint 2;\n");
    f.write("defs.h", "int b;\n  char 3;\n");
    Outcome o = run_command(f, "main.c");
    EXPECT_EQ(o.status, 1);
    f.write("errors.txt", o.err);
    std::string vim = "cd '" + f.path().string() +
                      "' && vim -es -N -u NONE -i NONE -c 'cgetfile errors.txt' "
                      "-c 'call writefile(map(filter(getqflist(), \"v:val.valid\"), "
                      "\"bufname(v:val.bufnr) . \\\":\\\" . v:val.lnum . \\\":\\\" . v:val.col . \\\":\\\" . v:val.text\"), "
                      "\"places.txt\")' -c 'qa!' < /dev/null > /dev/null 2>&1";
    ASSERT_EQ(std::system(vim.c_str()), 0);
    EXPECT_EQ(f.read("places.txt"),
              "defs.h:2:8: error: illegal symbol name\n"
              "main.c:4:7: error: missing semicolon\n"
              "main.c:6:6: error: illegal symbol name\n")
        << o.err;
    EXPECT_EQ(o.err,
              "defs.h:2:8: error: illegal symbol name\n  char 3;\n       ^\n"
              "main.c:4:7: error: missing semicolon\n\ta = 1\n\t     ^\n"
              "main.c:6:6: error: illegal symbol name\n\tint 2;\n\t    ^\n"
              "3 errors generated.\n");
}

TEST(CommandLine, AFileIsWrittenOnlyWhenTheCompilationSucceeds) {
    Folder f;
    f.write("prog.c", "int a;\nmain() { a = 1; }\n");
    f.write("prog.asm", "old assembly\n");
    f.write("prog.d", "old rule\n");
    Outcome o = run_command(f, "-MD prog.c");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
    EXPECT_NE(f.read("prog.asm").find("QZMAIN:\r\n"), std::string::npos);
    EXPECT_EQ(f.read("prog.d"), "prog.asm: \\\n prog.c\n");
    EXPECT_EQ(names_in(f), (Names{"prog.asm", "prog.c", "prog.d"}));

    f.write("prog.asm", "old assembly\n");
    f.write("prog.d", "old rule\n");
    f.write("prog.c", "int a;\nmain() { a = 1 }\n");
    o = run_command(f, "-MD prog.c");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(f.read("prog.asm"), "old assembly\n");
    EXPECT_EQ(f.read("prog.d"), "old rule\n");
    EXPECT_EQ(names_in(f), (Names{"prog.asm", "prog.c", "prog.d"}));
}

// At the C89 level the rule names every file the preprocessor opened, as
// gcc -MD does: the main file, quoted includes from the includer's folder,
// <...> ones from -I folders and the library's headers, each once.
TEST(CommandLine, TheC89MakeRuleNamesEveryHeaderRead) {
    Folder f;
    fs::create_directories(f.path() / "sub");
    fs::create_directories(f.path() / "inc");
    f.write("m.c", "#include \"a.h\"\n#include <sys.h>\n#include \"a.h\"\n#include <stdio.h>\n"
                   "int main(void) { return A + S; }\n");
    f.write("a.h", "#ifndef A\n#include \"sub/b.h\"\n#define A B\n#endif\n");
    f.write("sub/b.h", "#include \"c.h\"\n#define B 3\n");
    f.write("sub/c.h", "\n");
    f.write("inc/sys.h", "#define S 1\n");
    Outcome o = run_command(f, "-std=c89 -MD -Iinc m.c");
    EXPECT_EQ(o.status, 0) << o.err;
    std::string rule = f.read("m.d");
    const std::string start = "m.asm: \\\n m.c \\\n a.h \\\n sub/b.h \\\n sub/c.h \\\n inc/sys.h \\\n ";
    EXPECT_EQ(rule.substr(0, start.size()), start) << rule;
    EXPECT_TRUE(rule.size() > start.size() + 8 && rule.substr(rule.size() - 9) == "/stdio.h\n") << rule;
    EXPECT_EQ(rule.find('\n', start.size()), rule.size() - 1) << rule;
}

TEST(CommandLine, AnAbortedCompilationLeavesTheOldFile) {
    Folder f;
    f.write("deep.c", "main() { x = " + std::string(5000, '(') + "1" + std::string(5000, ')') + "; }\n");
    f.write("deep.asm", "old assembly\n");
    Outcome o = run_command(f, "-MD deep.c");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("error: expression nested too deeply\n"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.substr(o.err.size() - 21), "Compilation aborted.\n");
    EXPECT_EQ(f.read("deep.asm"), "old assembly\n");
    EXPECT_EQ(names_in(f), (Names{"deep.asm", "deep.c"}));
}

TEST(CommandLine, AFullDeviceIsAFailedWrite) {
    Folder f;
    f.write("prog.c", "int a;\nmain() { a = 1; }\n");
    Outcome o = run_command(f, "-o /dev/full prog.c");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "/dev/full: cannot write: No space left on device\n1 error generated.\n");
    o = run_command(f, "-o /dev/null prog.c");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(names_in(f), (Names{"prog.c"}));
}

// The output and its make rule are put in place together or not at all: a
// rule that leads to a full device leaves the old output, and an output
// whose rule is the output itself (by its name, or through a link, made or
// not yet) is refused before anything is written.
TEST(CommandLine, TheOutputAndItsMakeRuleGoInPlaceTogether) {
    Folder f;
    f.write("prog.c", "int a;\nmain() { a = 1; }\n");
    f.write("w.asm", "old assembly\n");
    fs::create_symlink("/dev/full", f.path() / "w.d");
    Outcome o = run_command(f, "-MD -o w.asm prog.c");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "w.d: cannot write: No space left on device\n1 error generated.\n");
    EXPECT_EQ(f.read("w.asm"), "old assembly\n");
    fs::create_directory(f.path() / "real");
    fs::create_symlink("l.asm", f.path() / "l.d");
    f.write("l.asm", "old\n");
    const std::pair<std::string, std::string> clashes[] = {{"m.d", "m.d"}, {"real/m.d", "real/m.d"}, {"l.asm", "l.d"}};
    for (const auto& [output, rule] : clashes) {
        o = run_command(f, "-MD -o " + output + " prog.c");
        EXPECT_EQ(o.status, 1) << output;
        EXPECT_EQ(o.err, rule + ": make rule file is the same as the output file\n");
    }
    EXPECT_EQ(f.read("l.asm"), "old\n");
    EXPECT_EQ(names_in(f), (Names{"l.asm", "l.d", "prog.c", "real", "w.asm", "w.d"}));
}

// A compilation that reads its source from a pipe (a FIFO named big.c) is
// ended by a signal once a few megabytes of output are on their way: the old
// files stay as they were and nothing else is left in the folder.
class KilledCompilation : public ::testing::TestWithParam<int> {};

TEST_P(KilledCompilation, LeavesTheOldFilesAndNothingElse) {
    Folder f;
    f.write("big.asm", "old assembly\n");
    f.write("big.d", "old rule\n");
    ASSERT_EQ(mkfifo((f.path() / "big.c").c_str(), 0600), 0);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(f.path().c_str()) != 0) _exit(99);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        execl(QUINDLE_BINARY, "quindle", "-MD", "big.c", static_cast<char*>(nullptr));
        _exit(98);
    }
    int source = open((f.path() / "big.c").c_str(), O_WRONLY);
    ASSERT_GE(source, 0);
    std::string function = "f() {\n" + std::string(40, ' ') + "return 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8;\n}\n";
    std::string chunk;
    for (int k = 0; k < 1000; ++k) chunk += function;
    for (int k = 0; k < 20; ++k) ASSERT_EQ(write(source, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
    // What was written has been read (the pipe holds at most its buffer),
    // and the compiler has the files it writes open.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int open_beside = 0;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        std::error_code error;
        fs::path target = fs::read_symlink(entry.path(), error);
        if (!error && target.string().rfind(f.path().string(), 0) == 0 && target.filename() != "big.c") ++open_beside;
    }
    EXPECT_EQ(open_beside, 2);
    kill(pid, GetParam());
    int status = 0;
    waitpid(pid, &status, 0);
    close(source);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(f.read("big.asm"), "old assembly\n");
    EXPECT_EQ(f.read("big.d"), "old rule\n");
    EXPECT_EQ(names_in(f), (Names{"big.asm", "big.c", "big.d"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledCompilation, ::testing::Values(SIGKILL, SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(strsignal(info.param)).substr(0, 4) + std::to_string(info.param); });

// The output named through another name of the input: the same name, a
// symbolic link, a hard link, and an input that is a link to the output.
TEST(CommandLine, AnInputThatIsTheOutputIsRefused) {
    Folder f;
    const std::string program = "int a;\nmain() { a = 1; }\n";
    f.write("prog.c", program);
    fs::create_symlink("prog.c", f.path() / "link.c");
    fs::create_hard_link(f.path() / "prog.c", f.path() / "hard.c");
    f.write("old.asm", "old assembly\n");
    fs::create_symlink("old.asm", f.path() / "old-link.c");
    for (const char* arguments : {"-o prog.c prog.c", "-o link.c prog.c", "-o hard.c prog.c", "-o prog.c hard.c"}) {
        Outcome o = run_command(f, arguments);
        EXPECT_EQ(o.status, 1) << arguments;
        EXPECT_EQ(o.err.substr(o.err.find(':')), ": input file is the same as the output file\n") << arguments;
    }
    Outcome o = run_command(f, "-o old.asm prog.c old-link.c");
    EXPECT_EQ(o.err, "old-link.c: input file is the same as the output file\n");
    EXPECT_EQ(f.read("prog.c"), program);
    EXPECT_EQ(f.read("old.asm"), "old assembly\n");
    EXPECT_TRUE(fs::is_symlink(f.path() / "link.c"));
    EXPECT_EQ(names_in(f), (Names{"hard.c", "link.c", "old-link.c", "old.asm", "prog.c"}));
}

// Through a symbolic link the file it leads to is replaced, and the link stays.
TEST(CommandLine, AnOutputThroughALinkReplacesTheFileItLeadsTo) {
    Folder f;
    f.write("prog.c", "int a;\nmain() { a = 1; }\n");
    fs::create_directory(f.path() / "out");
    f.write("out/real.asm", "old\n");
    fs::create_symlink("out/real.asm", f.path() / "prog.asm");
    Outcome o = run_command(f, "prog.c");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(fs::is_symlink(f.path() / "prog.asm"));
    EXPECT_NE(f.read("out/real.asm").find("QZMAIN:"), std::string::npos);
    EXPECT_EQ(names_in(f), (Names{"out", "prog.asm", "prog.c"}));
}

// In the dialogue the output file's old contents stay until the compiler
// writes to it: naming the source as the output and then as the input (by
// its name or another) gives "Open failure", and ending the run there, by
// Ctrl-C or by a kill, leaves the source as it was.
class DialogueEnded : public ::testing::TestWithParam<bool> {};

TEST_P(DialogueEnded, BeforeAnyOutputLeavesTheSourceAsItWas) {
    Folder f;
    const std::string program = "int a;\nmain() { a = 1; }\n" + std::string(200000, ' ') + "\n";
    f.write("prog.c", program);
    fs::create_symlink("prog.c", f.path() / "link.c");
    fs::create_hard_link(f.path() / "prog.c", f.path() / "hard.c");
    Terminal t(f);
    const char* answers[] = {"n\r", "y\r", "n\r", "prog.c\r"};
    const char* prompts[] = {"(y,N) ? ", "(Y,n) ? ", "(y,N) ? ", "Output filename? "};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(t.wait_for(prompts[i]));
        t.type(answers[i]);
    }
    for (const char* input : {"prog.c\r", "link.c\r", "hard.c\r"}) {
        ASSERT_TRUE(t.wait_for("Input filename? "));
        t.type(input);
        ASSERT_TRUE(t.wait_for("Open failure")) << input;
    }
    ASSERT_TRUE(t.wait_for("Input filename? "));
    if (GetParam()) {
        t.type("\x03");
        EXPECT_EQ(t.finish(), 7);
    } else {
        ASSERT_TRUE(t.wait_for_raw_mode());
        t.end_with(SIGKILL);
    }
    EXPECT_EQ(f.read("prog.c"), program);
}

INSTANTIATE_TEST_SUITE_P(Ways, DialogueEnded, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "ctrl_c" : "kill"); });

}  // namespace
