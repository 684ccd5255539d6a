#pragma once
// The atomic-file protocol's system calls, which a test may replace to make
// them fail: the real ones are put back however the test ends.
#include "atomic_file.h"

struct FaultyCalls {
    FaultyCalls() : saved(atomic_file::system_calls()) {}
    ~FaultyCalls() { atomic_file::system_calls() = saved; }
    atomic_file::SystemCalls saved;
};
