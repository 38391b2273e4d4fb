// The compiler called in memory (compile_in_memory): the same output,
// reports and status as the command line over the same files, the headers
// it is given, and the limits of its tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "embed/compile.h"
#include "harness.h"

namespace {

// Holds copies of the result's text, so one test can compare several compilations without relying
// on the buffers of an earlier one.
struct Outcome {
    int status;
    std::string output;
    std::string reports;
};

// Fills a request from ordinary C++ values. The request just points into the arguments, which stay
// alive until this function returns, after the texts have been copied.
Outcome compile_text(const std::string& name, const std::string& source, const std::vector<const char*>& options,
                     const std::vector<quindle::MemoryFile>& headers = {}, const char* system_dir = nullptr) {
    quindle::CompileRequest request;
    request.system_dir = system_dir;
    request.name = name.c_str();
    request.source = reinterpret_cast<const unsigned char*>(source.data());
    request.size = source.size();
    request.headers = headers.data();
    request.header_count = static_cast<int>(headers.size());
    request.options = options.data();
    request.option_count = static_cast<int>(options.size());
    quindle::CompileResult result = quindle::compile_in_memory(request);
    // The copies use the given sizes and so do not depend on a closing nul.
    return {result.status, std::string(result.output, result.output_size), std::string(result.reports, result.report_size)};
}

struct SameCase {
    const char* source;
    std::vector<const char*> options;
};

// Runs both ways of calling the compiler on the same text and options and compares status, output
// and reports. The cases include a missing semicolon, an unclosed comment and an unknown option,
// so failures are compared as well.
TEST(CompileInMemory, GivesWhatTheCommandLineGives) {
    const SameCase cases[] = {
        {"int a;\nmain() { a = 1; }\n", {}},
        {"int a;\nmain() { a = 1 + 2; }\n", {"-O", "--module", "--globals"}},
        {"int a;\nmain() { a = 1; }\n", {"-c", "--module", "--labels", "300"}},
        {"main() {\n\ta = 1\n}\n", {}},
        {"main() { /* open\n", {"-O"}},
        {"main() {}\n", {"--no-such-option"}},
    };
    for (const SameCase& c : cases) {
        std::vector<std::string> arguments(c.options.begin(), c.options.end());
        // The double dash ends the options, so prog.c is taken as a file name after whatever
        // options a case brings.
        arguments.insert(arguments.end(), {"-o", "prog.asm", "--", "prog.c"});
        quindle_test::CommandResult expected =
            quindle_test::run_command_line(arguments, quindle_test::Files{{{"prog.c", c.source}}, {}, false});
        Outcome got = compile_text("prog.c", c.source, c.options);
        SCOPED_TRACE(c.source);
        EXPECT_EQ(got.status, expected.status);
        // A command line run that wrote no prog.asm counts as empty output, which is what a failed
        // compilation in memory gives.
        EXPECT_EQ(got.output, expected.written.count("prog.asm") ? expected.written["prog.asm"] : "");
        // Memory compilation has one report text, so the two streams of the command line are
        // joined, standard output first.
        EXPECT_EQ(got.reports, expected.out + expected.err);
    }
}

TEST(CompileInMemory, ReportsNameTheFileAndLeaveNoOutput) {
    Outcome got = compile_text("demo.c", "main()\n{\n    x = ;\n}\n", {});
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.output, "");
    EXPECT_EQ(got.reports.rfind("demo.c:3:", 0), 0u) << got.reports;
}

TEST(CompileInMemory, IncludesTheHeadersItIsGiven) {
    const std::string header = "int shared;\n";
    // The entry points into the string above, which must outlive the compilation.
    std::vector<quindle::MemoryFile> headers{
        {"defs.h", reinterpret_cast<const unsigned char*>(header.data()), header.size()}};
    Outcome got = compile_text("prog.c", "#include defs.h\nmain() { shared = 1; }\n", {}, headers);
    EXPECT_EQ(got.status, 0) << got.reports;
    EXPECT_NE(got.output.find("SHLD QZSHARED"), std::string::npos);
    // The same source without headers must fail, so the header of the previous call is not kept.
    Outcome missing = compile_text("prog.c", "#include defs.h\nmain() { shared = 1; }\n", {});
    EXPECT_NE(missing.status, 0);
}

// The page's library headers: #include <...> finds them in the folder it
// is given, after the -I folders, and only for that compilation.
TEST(CompileInMemory, FindsTheLibraryHeadersInTheFolderItIsGiven) {
    const std::string library = "int puts(const char *s);\n";
    const std::string mine = "int mine;\n";
    // Two files with the same last name in different folders; the folder that is searched first
    // decides which one is read.
    std::vector<quindle::MemoryFile> headers{
        {"include/stdio.h", reinterpret_cast<const unsigned char*>(library.data()), library.size()},
        {"own/stdio.h", reinterpret_cast<const unsigned char*>(mine.data()), mine.size()}};
    const std::string source = "#include <stdio.h>\nint main(void) { puts(\"hi\"); return 0; }\n";
    Outcome found = compile_text("prog.c", source, {"-std=c89"}, headers, "include");
    EXPECT_EQ(found.status, 0) << found.reports;
    EXPECT_NE(found.output.find("QZPUTS"), std::string::npos);
    // Only own/stdio.h declares mine, so success shows that the -I folder comes before the system
    // folder.
    Outcome first = compile_text("prog.c", "#include <stdio.h>\nint main(void) { return mine; }\n", {"-std=c89", "-Iown"},
                                 headers, "include");
    EXPECT_EQ(first.status, 0) << first.reports;
    // The file is still in the list, but without a system folder the name in angle brackets is not
    // found. This also shows that the folder of the earlier calls is forgotten.
    Outcome none = compile_text("prog.c", source, {"-std=c89"}, headers);
    EXPECT_NE(none.status, 0);
    EXPECT_NE(none.reports.find("stdio.h"), std::string::npos) << none.reports;
}

TEST(CompileInMemory, RefusesWhatItsTablesCannotHold) {
    // One option more than the table holds, the smallest list that must be refused.
    std::vector<const char*> many(quindle::embed_option_capacity + 1, "-O");
    Outcome options = compile_text("prog.c", "main() {}\n", many);
    EXPECT_EQ(options.status, 1);
    EXPECT_EQ(options.reports, "quindle: too many options\n");
    // The name is 302 characters long, with its ending.
    Outcome name = compile_text(std::string(300, 'n') + ".c", "main() {}\n", {});
    EXPECT_EQ(name.status, 1);
    EXPECT_EQ(name.reports, "quindle: the file name is too long\n");
    // And the next compilation is whole again.
    EXPECT_EQ(compile_text("prog.c", "main() {}\n", {}).status, 0);
}

}  // namespace
