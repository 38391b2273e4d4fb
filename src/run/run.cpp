// The run's options and state, and its console messages.
#include "run/run.h"

#include "host/host.h"

namespace quindle {

int echo_source = 0;
int define_globals = 0;
int first_module = 0;
bool command_mode = false;
int input_file = 0;
int end_of_input = 0;

void console_message(const char* text) {
    write_console_char('\n');
    while (*text != 0) write_console_char(*text++);
}

}  // namespace quindle
