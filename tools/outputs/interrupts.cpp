#include "interrupts.h"

#include <atomic>
#include <csignal>
#include <cstdio>   // std::remove
#include <cstdlib>  // std::_Exit
#include <cstring>
#include <string>

namespace outputs {

namespace {

// Fixed storage: the handler may only read memory and call what is safe in a
// signal handler.
constexpr int kSlots = 32;
constexpr std::size_t kPathBytes = 4096;
char slot_paths[kSlots][kPathBytes];
std::atomic<bool> slot_used[kSlots];
volatile std::sig_atomic_t stop_signal = 0;

void on_signal(int signal) {
    if (stop_signal != 0) {
        for (int i = 0; i < kSlots; ++i)
            if (slot_used[i].load())
                std::remove(slot_paths[i]);
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    stop_signal = signal;
}

}  // namespace

void catch_interrupts() {
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
#ifdef SIGHUP
    std::signal(SIGHUP, on_signal);  // the terminal closed: one more way to be asked to stop
#endif
    ignore_broken_pipes();
}

void ignore_broken_pipes() {
#ifdef SIGPIPE
    // A reader gone (a FIFO's, a pipe's) fails the write with EPIPE, which is
    // reported as that output's failure, instead of killing the program.
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

void hang_up_as_terminate() {
#ifdef SIGHUP
    std::signal(SIGHUP, [](int) { std::raise(SIGTERM); });
#endif
}

int interrupted() {
    return stop_signal;
}

void die_of_interrupt() {
    const int signal = stop_signal != 0 ? static_cast<int>(stop_signal) : SIGTERM;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);  // where raising does not end the process
}

void register_temporary(const std::filesystem::path& path) {
    const std::string name = path.string();
    if (name.size() >= kPathBytes)
        return;
    for (int i = 0; i < kSlots; ++i) {
        if (!slot_used[i].load()) {
            std::memcpy(slot_paths[i], name.c_str(), name.size() + 1);
            slot_used[i].store(true);
            return;
        }
    }
}

void unregister_temporary(const std::filesystem::path& path) {
    const std::string name = path.string();
    for (int i = 0; i < kSlots; ++i)
        if (slot_used[i].load() && name == slot_paths[i])
            slot_used[i].store(false);
}

}  // namespace outputs
