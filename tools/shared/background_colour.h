#pragma once
// The colour a picture is drawn over, as the command lines take it.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tools {

// "transparent", "#RRGGBB" or "#RRGGBBAA", as 0xAARRGGBB; none for anything
// else.
std::optional<std::uint32_t> parse_background(std::string_view text);

}  // namespace tools
