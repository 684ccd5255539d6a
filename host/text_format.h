#pragma once
// The host and its tools format text with {fmt}.
#include <fmt/format.h>
