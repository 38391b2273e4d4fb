// -O at the V1.2 level through the trees: the lines the V1.2 reader makes
// of the program (comments gone, names cut, macros replaced, include files
// read in) are kept while the V1.2 front end reads it for its reports;
// then the C89 parser reads them in the V1.2 dialect (cparse/dialect.h)
// and the optimizing back end compiles them into the same module frame.
#pragma once

namespace quindle {

// The lines the V1.2 reader makes from now on are kept, and looked over
// for what the dialect does not read as V1.2 does (escapes, octal-looking
// numbers, C's other words and operators, in-line assembly, ...).
void start_keeping_v12_lines();
void stop_keeping_v12_lines();
// Every line was kept and nothing in them was refused.
bool v12_lines_kept();

// Compiles the kept lines into the output as it stands (the header, the
// code, the globals, the trailer). False when the dialect refused the
// program: what was written then is to be thrown away.
bool compile_kept_v12_lines(const char* file_name, bool define_globals);

}  // namespace quindle
