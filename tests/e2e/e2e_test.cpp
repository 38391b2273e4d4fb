// The quindle executable on real files, real failing devices and a real
// terminal (a pseudo-terminal), run in a temporary folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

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

// Runs quindle in the folder with the answers on standard input.
Outcome run_quindle(const Folder& folder, const std::string& answers) {
    folder.write(".answers", answers);
    std::string command = "cd '" + folder.path().string() + "' && '" QUINDLE_BINARY
                          "' < .answers > .stdout 2> .stderr";
    int raw = std::system(command.c_str());
    Outcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = slurp(folder.path() / ".stdout");
    o.err = slurp(folder.path() / ".stderr");
    return o;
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

}  // namespace
