// The compiler called in memory, over the in-memory host.
#include "embed/compile.h"

#include <array>
#include <cstring>

#include "cpp/cpp.h"
#include "driver/command.h"
#include "optimizer/optimizer.h"
#include "run/run.h"

namespace quindle {
namespace {

// A text that fills up to its capacity; once full it keeps what it has and
// says so.
template <std::size_t N>
struct Text {
    std::array<char, N> data{};
    std::size_t fill = 0;
    bool full = false;

    void add(const unsigned char* bytes, std::size_t size) {
        if (size > N - fill) {
            full = true;
            size = N - fill;
        }
        std::memcpy(data.data() + fill, bytes, size);
        fill += size;
    }
    void add(const char* text) { add(reinterpret_cast<const unsigned char*>(text), std::strlen(text)); }
};

Text<embed_output_capacity> output;
Text<embed_report_capacity> reports;

// The name of the output file: the source's name with .asm for its extension.
constexpr std::size_t name_capacity = 256;
std::array<char, name_capacity + 8> output_name{};

bool take_stream(void*, HostStream stream, const unsigned char* data, std::size_t size) {
    if (stream != HostStream::output_file) reports.add(data, size);
    return true;
}

bool take_file(void*, const char* name, const unsigned char* data, std::size_t size) {
    if (std::strcmp(name, output_name.data()) != 0) return true;
    output.add(data, size);
    return !output.full;
}

void end_file(void*, const char* name, bool kept) {
    if (std::strcmp(name, output_name.data()) == 0 && !kept) output.fill = 0;
}

// NAME.c -> NAME.asm; false when the name is too long for the table.
bool make_output_name(const char* name) {
    std::size_t length = std::strlen(name);
    if (length >= name_capacity) return false;
    const char* dot = std::strrchr(name, '.');
    std::size_t keep = dot && dot != name ? static_cast<std::size_t>(dot - name) : length;
    std::memcpy(output_name.data(), name, keep);
    std::memcpy(output_name.data() + keep, ".asm", 5);
    return true;
}

CompileResult failure(const char* message) {
    reports.add("quindle: ");
    reports.add(message);
    reports.add("\n");
    return CompileResult{1, output.data.data(), 0, reports.data.data(), reports.fill};
}

}  // namespace

CompileResult compile_in_memory(const CompileRequest& request) {
    output.fill = 0;
    output.full = false;
    reports.fill = 0;
    reports.full = false;
    if (request.option_count > embed_option_capacity) return failure("too many options");
    if (!make_output_name(request.name)) return failure("the file name is too long");

    // The source, then the headers #include may open.
    constexpr int file_capacity = 64;
    if (request.header_count > file_capacity - 1) return failure("too many header files");
    std::array<MemoryFile, file_capacity> files{};
    files[0] = MemoryFile{request.name, request.source, request.size};
    for (int k = 0; k < request.header_count; ++k) files[static_cast<std::size_t>(k + 1)] = request.headers[k];

    // quindle OPTIONS -o NAME.asm -- NAME: the words are not written to.
    std::array<char*, embed_option_capacity + 6> argv{};
    int argc = 0;
    argv[static_cast<std::size_t>(argc++)] = const_cast<char*>("quindle");
    for (int k = 0; k < request.option_count; ++k)
        argv[static_cast<std::size_t>(argc++)] = const_cast<char*>(request.options[k]);
    argv[static_cast<std::size_t>(argc++)] = const_cast<char*>("-o");
    argv[static_cast<std::size_t>(argc++)] = output_name.data();
    argv[static_cast<std::size_t>(argc++)] = const_cast<char*>("--");
    argv[static_cast<std::size_t>(argc++)] = const_cast<char*>(request.name);

    MemoryHost host;
    host.files = files.data();
    host.file_count = request.header_count + 1;
    host.sink = take_stream;
    host.file_sink = take_file;
    host.file_end = end_file;
    cpp::set_default_system_dir(request.system_dir);
    int status = run_command_in_memory(host, run_command, argc, argv.data());
    cpp::set_default_system_dir(nullptr);
    // The next run starts from the dialogue's settings, as a new process would.
    command_mode = false;
    optimize_code = false;

    if (output.full) {
        output.fill = 0;
        return failure("the assembly text is larger than the 4 MiB the playground holds");
    }
    if (reports.full) status = status == 0 ? 1 : status;
    return CompileResult{status, output.data.data(), output.fill, reports.data.data(), reports.fill};
}

}  // namespace quindle
