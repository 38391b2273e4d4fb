// The C89 language level (-std=c89): the command line's files compiled by
// the C89 front end (cparse) and code generator (cgen) into the same
// output file frame as V1.2's.
#pragma once

namespace quindle {

// The language levels of -std=.
enum class LanguageLevel { v1_2, c89 };

// Folders searched for #include files (-I), in order.
constexpr int include_dir_capacity = 16;

// Compiles the files as one program, from the header to the trailer, with
// the options set and the output file open.
void compile_c89_program(char** files, int count, const char* const* include_dirs, int include_count);

}  // namespace quindle
