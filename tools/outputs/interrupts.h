#pragma once
// SIGINT, SIGTERM and SIGHUP: the first one asks the program to stop at its
// next safe point (between ticks and frames), where it abandons its outputs,
// unloads the plugin and dies of the signal; a second one, for a program stuck
// in a call, removes the temporary files still registered and dies at once.
// SIGPIPE is ignored: a write to a reader that has gone fails as any write.
#include <filesystem>

namespace outputs {

void catch_interrupts();
// SIGPIPE ignored, as catch_interrupts does.
void ignore_broken_pipes();
// SIGHUP raises SIGTERM, for a program whose window library turns SIGTERM into
// a request to quit (SDL does).
void hang_up_as_terminate();
// The signal that asked to stop, or 0.
int interrupted();
// Dies of the signal that asked to stop.
[[noreturn]] void die_of_interrupt();

// Temporary files a second signal removes.
void register_temporary(const std::filesystem::path& path);
void unregister_temporary(const std::filesystem::path& path);

}  // namespace outputs
