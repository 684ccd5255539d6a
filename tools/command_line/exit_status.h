#pragma once
// What both programs exit with, named once: the README's Exit status.
namespace command_line {

inline constexpr int kExitSuccess = 0;
// Anything that failed once the run was under way: an output that could not
// be written, a module that cannot load, an unusable data folder, no display.
inline constexpr int kExitFailure = 1;
// Bad arguments, a bad script or an output's place, found before anything ran.
inline constexpr int kExitUsage = 2;
// What a run returns when SIGINT, SIGTERM or SIGHUP stopped it: its outputs
// are abandoned and the caller dies of the signal (die_of_interrupt).
inline constexpr int kExitInterrupted = 130;

}  // namespace command_line
