// The compiler called in memory: a source text and the command line's
// options in, the assembly text and the reports out, with no file system
// and no process around it. The browser playground calls it (built to
// WebAssembly); tests call it natively to hold both builds to one output.
#pragma once

#include <cstddef>

#include "host/host.h"

namespace quindle {

// Capacities of the result's buffers. An output or a report that does not
// fit ends the compilation as failed, with a report saying so.
constexpr std::size_t embed_output_capacity = 4 * 1024 * 1024;
constexpr std::size_t embed_report_capacity = 64 * 1024;
constexpr int embed_option_capacity = 32;

struct CompileRequest {
    const char* name = "program.c";        // the source's file name, as reports give it
    const unsigned char* source = nullptr;
    std::size_t size = 0;
    const MemoryFile* headers = nullptr;   // files that #include may name
    int header_count = 0;
    // The folder that #include <...> looks in after the -I folders, as the
    // installed library's headers are: headers named "FOLDER/stdio.h" and
    // so on. Null: the one the command line would find (in memory, none).
    const char* system_dir = nullptr;
    const char* const* options = nullptr;  // the command line's options, before the file
    int option_count = 0;
};

struct CompileResult {
    int status = 0;              // the command line's exit status
    const char* output = nullptr;  // the assembly text (CR LF line ends)
    std::size_t output_size = 0;
    const char* reports = nullptr;  // standard error and standard output, in order
    std::size_t report_size = 0;
};

// Compiles the source as `quindle OPTIONS -o NAME.asm NAME` would. The
// result's texts stay valid until the next call.
CompileResult compile_in_memory(const CompileRequest& request);

}  // namespace quindle
