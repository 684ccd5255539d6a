#pragma once
// padtrail-host: runs the plugin module in the simulated host through a
// session script (or the built-in demo) and writes what a player would see.
#include <iosfwd>
#include <string>
#include <vector>

namespace runner {

// What run() returns when SIGINT or SIGTERM stopped the session: its outputs
// are abandoned and the caller dies of the signal (tools::die_of_interrupt).
inline constexpr int kInterrupted = 130;

// `args` without the program name. Exit status: 0 success, 2 bad arguments or
// script, 1 any other failure. `program_dir` is where the default module is
// looked for. With `show_progress`, long sessions draw a progress line on `err`
// (for when it is a terminal).
int run(const std::vector<std::string>& args, const std::string& program_dir, std::ostream& out,
        std::ostream& err, bool show_progress = false);

}  // namespace runner
