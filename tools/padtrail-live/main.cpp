// padtrail-live: see live_app.h, or run it with --help.
#include <iostream>

#include "interrupts.h"
#include "live_app.h"
#include "program.h"
#include "window_libraries.h"

int main(int argc, char** argv) {
    platform::print_to_the_starting_console();
#if defined(__SANITIZE_ADDRESS__)
    // A leak-checked build: what the window system keeps stays nameable.
    padtrail_live::keep_window_libraries_loaded();
#endif
    // SDL turns SIGINT and SIGTERM into a request to quit, which closes every
    // output whole; a closed terminal is the same request.
    outputs::hang_up_as_terminate();
    outputs::ignore_broken_pipes();
    return padtrail_live::run(platform::program_arguments(argc, argv),
                              platform::program_folder().string(), std::cout, std::cerr);
}
