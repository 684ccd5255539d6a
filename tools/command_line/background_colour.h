#pragma once
// The colour a picture is drawn over, as the command lines take it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace command_line {

// "transparent", "#RRGGBB" or "#RRGGBBAA", as 0xAARRGGBB; none for anything
// else.
std::optional<std::uint32_t> parse_background(std::string_view text);
// The text parse_background reads back: #RRGGBB when opaque, transparent
// when clear, #RRGGBBAA otherwise.
std::string background_text(std::uint32_t background);

}  // namespace command_line
