// Error reporting: every error is reported on the console with its line
// number, the function around it, the offset within that function, the
// source line and a caret under the cursor; it is counted, and the run may
// pause with a question that can also abort it.
#pragma once

namespace quindle {

extern int error_count;
extern int pause_on_error;

void report_error(const char* message);
void error_illegal_name();
void error_already_defined(const char* name);
void require_text(const char* text);
void error_not_lvalue();

}  // namespace quindle
