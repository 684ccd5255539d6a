// padtrail-live: see live_app.h, or run it with --help.
#include <iostream>

#include "interrupts.h"
#include "live_app.h"
#include "program.h"
#include "window_libraries.h"

int main(int argc, char** argv) {
    tools::print_to_the_starting_console();
#if defined(__SANITIZE_ADDRESS__)
    // A leak-checked build: what the window system keeps stays nameable.
    padtrail_live::keep_window_libraries_loaded();
#endif
    // SDL turns SIGINT and SIGTERM into a request to quit, which closes every
    // output whole; a closed terminal is the same request.
    tools::hang_up_as_terminate();
    tools::ignore_broken_pipes();
    return padtrail_live::run(tools::program_arguments(argc, argv),
                              tools::program_folder().string(), std::cout, std::cerr);
}
