// The quindle executable: one compilation, driven by the console dialogue.
#include "driver/driver.h"
#include "driver/host.h"

int main() {
    quindle::main();
    quindle::exit_program(0);
}
