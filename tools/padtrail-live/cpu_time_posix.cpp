/*
 * Reads a POSIX CPU clock, the calling thread's or the whole process's, as seconds.
 */
#include "cpu_time.h"

#include <time.h>

namespace padtrail_live {

namespace {

double seconds_of(clockid_t clock) {
    // Zeroed, so a clock that cannot be read gives 0.
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

}  // namespace

double thread_cpu_seconds() {
    return seconds_of(CLOCK_THREAD_CPUTIME_ID);
}

double process_cpu_seconds() {
    return seconds_of(CLOCK_PROCESS_CPUTIME_ID);
}

}  // namespace padtrail_live
