// padtrail-host: see session_runner.h, or run it with --help.
#include <iostream>

#include "interrupts.h"
#include "program.h"
#include "session_runner.h"
#include "terminal.h"

// Catches interrupts before anything else starts. If one came, the process ends through
// die_of_interrupt(), but only after run() has returned and its own objects have been cleaned up.
int main(int argc, char** argv) {
    outputs::catch_interrupts();
    const int status = padtrail_host::run(platform::program_arguments(argc, argv),
                                          platform::program_folder().string(), std::cout, std::cerr,
                                          platform::stderr_is_terminal());
    if (outputs::interrupted())
        outputs::die_of_interrupt();
    return status;
}
