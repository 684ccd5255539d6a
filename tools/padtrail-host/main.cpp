// padtrail-host: see session_runner.h, or run it with --help.
#include <iostream>

#include "interrupts.h"
#include "program.h"
#include "session_runner.h"
#include "terminal.h"

// Interrupts are caught before any work starts and acted on only after run() has returned, so the
// session's objects are gone before the process ends.
int main(int argc, char** argv) {
    tools::catch_interrupts();
    const int status =
        runner::run(tools::program_arguments(argc, argv), tools::program_folder().string(),
                    std::cout, std::cerr, tools::stderr_is_terminal());
    if (tools::interrupted())
        tools::die_of_interrupt();
    return status;
}
