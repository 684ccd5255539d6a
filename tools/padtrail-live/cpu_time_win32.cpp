#include "cpu_time.h"

#include <windows.h>

namespace padtrail_live {

namespace {

// Kernel and user time, in FILETIME's 100-nanosecond units. The C library's
// clock() is no help here: on Windows it counts wall time.
double seconds_of(const FILETIME& kernel, const FILETIME& user) {
    const auto units = [](const FILETIME& t) {
        return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return double(units(kernel) + units(user)) * 1e-7;
}

}  // namespace

double thread_cpu_seconds() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user))
        return 0;
    return seconds_of(kernel, user);
}

double process_cpu_seconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    return seconds_of(kernel, user);
}

}  // namespace padtrail_live
