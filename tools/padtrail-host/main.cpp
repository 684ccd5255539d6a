// padtrail-host: see session_runner.h, or run it with --help.
#include <filesystem>
#include <iostream>

#include "progress.h"
#include "session_runner.h"

int main(int argc, char** argv) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", error);
    const std::string program_dir = error ? "." : self.parent_path().string();
    return padtrail_host::run(std::vector<std::string>(argv + 1, argv + argc), program_dir,
                              std::cout, std::cerr, tools::stderr_is_terminal());
}
