// C that V1.2 does not have, met on the command line: a statement, a
// directive or a result type that a C programmer writes is
// reported once, by name, with what to write instead, and passed over with
// all that belongs to it, so that none of the errors V1.2 would report for
// it follow. The dialogue never calls these: it reports what V1.2 reports.
#pragma once

namespace quindle {

// At the start of a statement: for, do, switch, goto or a directive other
// than #asm. Returns whether one stood there (reported and passed over; a
// loop's body is compiled as the statement it is).
bool pass_foreign_statement();

// At the top level: a directive other than #include, #define and #asm.
bool pass_foreign_directive();

// At the top level: a result type before a function's name ("int main()").
// Returns whether one stood there: it is reported and passed over, and the
// cursor stands on the name.
bool pass_result_type();

}  // namespace quindle
