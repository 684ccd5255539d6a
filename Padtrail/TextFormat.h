#pragma once
// Run-time text formatting: the standard library's where it has it, {fmt}
// otherwise. Everything in the plugin formats through `textfmt`.
#include <version>

#if defined(__cpp_lib_format)
#include <format>
namespace textfmt = std;
#else
#include <fmt/format.h>
namespace textfmt = fmt;
#endif
