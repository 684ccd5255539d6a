// padtrail-live: see live_app.h, or run it with --help.
#include <iostream>

#include "live_app.h"
#include "program_folder.h"

int main(int argc, char** argv) {
    return padtrail_live::run(std::vector<std::string>(argv + 1, argv + argc),
                              tools::program_folder().string(), std::cout, std::cerr);
}
