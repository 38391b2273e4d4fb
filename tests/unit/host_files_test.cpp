// The files of a build on a real file system: made beside their target,
// put in place only when kept, and gone when dropped or when the process
// ends by a signal; both with files that have no name until they are kept
// and with temporary names.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/host.h"

namespace fs = std::filesystem;

namespace {

class HostFiles : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quindle-host-XXXXXX";
        folder_ = mkdtemp(pattern);
        quindle::allow_unnamed_files(GetParam());
    }
    void TearDown() override {
        quindle::allow_unnamed_files(true);
        fs::remove_all(folder_);
    }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    void write(const std::string& name, const std::string& text) const {
        std::ofstream(folder_ / name, std::ios::binary) << text;
    }

    std::string read(const std::string& name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder_)) found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path folder_;
};

using Names = std::vector<std::string>;

TEST_P(HostFiles, AKeptFileTakesThePlaceOfItsTarget) {
    write("out.asm", "old\n");
    int file = quindle::create_file(path("out.asm").c_str());
    ASSERT_NE(file, 0) << quindle::failure_reason();
    ASSERT_EQ(quindle::write_file_bytes("new\r\n", 5, file), 0);
    EXPECT_EQ(read("out.asm"), "old\n");
    // A file without a name is not seen in the folder until it is kept.
    EXPECT_EQ(names().size(), GetParam() ? 1u : 2u);
    EXPECT_EQ(quindle::keep_file(file), 0) << quindle::failure_reason();
    EXPECT_EQ(read("out.asm"), "new\r\n");
    EXPECT_EQ(names(), (Names{"out.asm"}));
}

TEST_P(HostFiles, ADroppedFileLeavesTheTargetAsItWas) {
    write("out.asm", "old\n");
    int file = quindle::create_file(path("out.asm").c_str());
    ASSERT_NE(file, 0);
    quindle::write_file_bytes("new\r\n", 5, file);
    quindle::drop_file(file);
    EXPECT_EQ(read("out.asm"), "old\n");
    EXPECT_EQ(names(), (Names{"out.asm"}));

    file = quindle::create_file(path("new.asm").c_str());
    ASSERT_NE(file, 0);
    quindle::close_file(file);  // closed without being kept: dropped
    EXPECT_EQ(names(), (Names{"out.asm"}));
}

TEST_P(HostFiles, AFileBeingMadeCannotBeReadByItsTargetsName) {
    write("prog.c", "int a;\n");
    int file = quindle::create_file(path("prog.c").c_str());
    ASSERT_NE(file, 0);
    EXPECT_EQ(quindle::open_file(path("prog.c").c_str(), "r"), 0);
    quindle::drop_file(file);
    int input = quindle::open_file(path("prog.c").c_str(), "r");
    EXPECT_NE(input, 0);
    quindle::close_file(input);
}

// A child process begins a file, writes to it and is ended by a signal
// before keeping it.
TEST_P(HostFiles, ASignalLeavesNothingBehind) {
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        write("out.asm", "old\n");
        pid_t child = fork();
        if (child == 0) {
            int file = quindle::create_file(path("out.asm").c_str());
            if (file == 0) _exit(2);
            std::string block(1 << 20, 'x');
            quindle::write_file_bytes(block.data(), static_cast<int>(block.size()), file);
            raise(signal_number);
            _exit(3);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal_number);
        EXPECT_EQ(read("out.asm"), "old\n");
        EXPECT_EQ(names(), (Names{"out.asm"}));
    }
}

TEST_P(HostFiles, AFolderThatDoesNotExistIsTold) {
    EXPECT_EQ(quindle::create_file(path("no/such.asm").c_str()), 0);
    EXPECT_STREQ(quindle::failure_reason(), "No such file or directory");
    EXPECT_EQ(quindle::create_file(folder_.c_str()), 0);
    EXPECT_STREQ(quindle::failure_reason(), "Is a directory");
}

INSTANTIATE_TEST_SUITE_P(Ways, HostFiles, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "unnamed" : "named"); });

}  // namespace
