#pragma once
// Whether a progress line can be shown: it rewrites itself with control
// sequences, which only a terminal understands.

namespace platform {

// Whether standard error is a terminal. On Windows: a console, whose control
// sequences are turned on here (they are off unless a program asks); not a
// file, a pipe, nor the null device, which the C library's _isatty takes for
// a terminal.
bool stderr_is_terminal();

}  // namespace platform
