#pragma once
// padtrail-host: runs the plugin module in the simulated host through a
// session script (or the built-in demo) and writes what a player would see.
#include <iosfwd>
#include <string>
#include <vector>

namespace padtrail_host {

// `args` without the program name. Exit status (exit_status.h): 0 success, 2
// bad arguments or script, 1 any other failure, 130 when a signal stopped it. `program_dir` is
// where the default module is looked for. With `show_progress`, long sessions draw a progress line
// on `err` (for when it is a terminal).
int run(const std::vector<std::string>& args, const std::string& program_dir, std::ostream& out,
        std::ostream& err, bool show_progress = false);

}  // namespace padtrail_host
