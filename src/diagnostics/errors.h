// Error reporting: every error is reported on the console with its line
// number, the function around it, the offset within that function, the
// source line and a caret under the cursor; it is counted, and the run may
// pause with a question that can also abort it. On the command line the
// reports take the form of GCC and Clang, with warnings and notes besides.
#pragma once

#include "source/scanner.h"

namespace quindle {

struct SourcePlace;

extern int error_count;
extern int pause_on_error;

void report_error(const char* message);
void error_illegal_name();
void error_already_defined(const char* name);
// "missing bracket" for text, which should stand at the cursor.
void report_missing(const char* text);
// text, consumed after blanks, or reported as missing; in line at the
// call, so that a constant text is matched as the constant it is.
inline void require_text(const char* text) {
    if (!match_text(text)) report_missing(text);
}
void error_not_lvalue();

// ---- The command line's further reports (the dialogue makes none) --------

// How warnings are told: shown (the default), silenced (-w), or made errors
// (-Werror). None of them changes the output or the status otherwise.
enum class WarningMode { shown, silenced, errors };
extern WarningMode warning_mode;
extern int warning_count;

// A warning at the cursor, or at place.
void report_warning(const char* message);
void report_warning_at(const SourcePlace& place, const char* message);
// An error at place, which need not be the cursor's.
void report_error_at(const SourcePlace& place, const char* message);
// A note on the report just made (none after a silenced warning), at place;
// its source line is shown when the place holds one.
void report_note(const SourcePlace& place, const char* message);


}  // namespace quindle
