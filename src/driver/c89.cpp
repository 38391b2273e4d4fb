// The run of a C89 compilation.
#include "driver/c89.h"

#include "cgen/cgen.h"
#include "cparse/lexer.h"
#include "cparse/parser.h"
#include "driver/driver.h"
#include "opt/opt.h"
#include "optimizer/optimizer.h"
#include "output/output.h"
#include "run/run.h"

namespace quindle {

void compile_c89_program(char** files, int count, const char* const* include_dirs, int include_count) {
    ctree::reset_arenas();
    cgen::start_generator();
    cpp::Options options;
    int count_kept = include_count < cpp::max_include_dirs ? include_count : cpp::max_include_dirs;
    for (int k = 0; k < count_kept; ++k) options.include_dirs[static_cast<std::size_t>(k)] = include_dirs[k];
    options.include_count = count_kept;
    cparse::start_lexer(files, count, options);
    cparse::Backend backend;
    // -O: the optimizing generator, which leaves to cgen what it has no
    // better code for.
    backend.function = optimize_code ? opt::generate_function : cgen::generate_function;
    backend.object = optimize_code ? opt::generate_object : cgen::generate_object;
    write_header();
    cparse::parse_translation_unit(backend, define_globals != 0);
    write_trailer();
}

}  // namespace quindle
