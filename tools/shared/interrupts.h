#pragma once
// SIGINT and SIGTERM: the first one asks the program to stop at its next safe
// point (between ticks and frames), where it abandons its outputs, unloads the
// plugin and dies of the signal; a second one, for a program stuck in a call,
// removes the temporary files still registered and dies at once.
#include <filesystem>

namespace tools {

void catch_interrupts();
// The signal that asked to stop, or 0.
int interrupted();
// Dies of the signal that asked to stop.
[[noreturn]] void die_of_interrupt();

// Temporary files a second signal removes.
void register_temporary(const std::filesystem::path& path);
void unregister_temporary(const std::filesystem::path& path);

}  // namespace tools
