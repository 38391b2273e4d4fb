// -O2 at the V1.2 level through the trees: while the V1.2 front end reads
// the program for its reports (its code thrown away), the lines its reader
// makes (comments gone, names cut, macros replaced, include files read in)
// are looked over and kept a function at a time; each function's lines go
// through the C89 parser in the V1.2 dialect (cparse/dialect.h) and the
// optimizing back end into the output file as soon as they are all read,
// and are then dropped with the function's trees.
#pragma once

namespace quindle {

// From now on the lines the V1.2 reader makes go through the trees, and the
// V1.2 front end's code is thrown away. The output file gets the header.
// The lines are looked over for what the dialect does not read as V1.2
// does (escapes, octal-looking numbers, C's other words and operators,
// in-line assembly, ...).
void start_v12_trees(const char* file_name, bool define_globals);

// After the V1.2 reading: the rest of the program through the trees, unless
// it found an error. True when the trees' code stands in the output file
// (the header, the code, the globals, the trailer); false when V1.2 found
// an error or the dialect refused the program: what was written is then to
// be thrown away.
bool finish_v12_trees();

}  // namespace quindle
