// The quindle executable: one compilation, driven by the command line, or
// by the console dialogue when there are no arguments.
#include "driver/command.h"
#include "host/host.h"

int main(int argc, char** argv) { quindle::exit_program(quindle::run_command(argc, argv)); }
