#pragma once
// A fuzz target's own check: a broken invariant stops the run with its name,
// as a crash would, so libFuzzer keeps the input that broke it.
#include <cstdio>

inline void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        __builtin_trap();
    }
}
