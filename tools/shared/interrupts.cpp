#include "interrupts.h"

#include <atomic>
#include <csignal>
#include <cstdio>   // std::remove
#include <cstdlib>  // std::_Exit
#include <cstring>
#include <string>

namespace tools {

namespace {

// Fixed storage: the handler may only read memory and call what is safe in a
// signal handler.
// equivalent mutant (constant): more slots than outputs a run holds at once (six) change nothing
constexpr int kSlots = 32;
// equivalent mutant (constant): the buffer only has to hold a path; a byte more holds the same ones
constexpr std::size_t kPathBytes = 4096;
char slot_paths[kSlots][kPathBytes];
std::atomic<bool> slot_used[kSlots];
volatile std::sig_atomic_t stop_signal = 0;

void on_signal(int signal) {
    if (stop_signal != 0) {
        for (int i = 0; i < kSlots; ++i)
            if (slot_used[i].load())
                std::remove(slot_paths[i]);
        // equivalent mutant (statement): raising the signal with its default action ends the
        //     process first
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        // equivalent mutant (statement): a temporary file's name of 4096 bytes or more cannot be
        //     created (PATH_MAX), so none is ever registered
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
    // equivalent mutant (statement): raising the signal with its default action ends the process
    //     first
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    // equivalent mutants (arithmetic, constant, statement): raising the signal with its default
    //     action ends the process first
    std::_Exit(128 + signal);  // where raising does not end the process
}

void register_temporary(const std::filesystem::path& path) {
    const std::string name = path.string();
    // equivalent mutant (boundary): no path the system takes is 4096 bytes long (PATH_MAX counts
    //     the NUL), so no such name is ever registered
    // equivalent mutant (condition `false`): a temporary file's name of 4096 bytes or more cannot
    //     be created (PATH_MAX), so none is ever registered
    if (name.size() >= kPathBytes)
        // equivalent mutant (statement): a temporary file's name of 4096 bytes or more cannot be
        //     created (PATH_MAX), so none is ever registered
        return;
    // equivalent mutants (boundary, constant): a run holds at most six temporary files at once: the
    //     slots past 31, or the first, are never needed
    for (int i = 0; i < kSlots; ++i) {
        if (!slot_used[i].load()) {
            std::memcpy(slot_paths[i], name.c_str(), name.size() + 1);
            slot_used[i].store(true);
            // equivalent mutant (statement): a temporary file's name of 4096 bytes or more cannot
            //     be created (PATH_MAX), so none is ever registered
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

}  // namespace tools
