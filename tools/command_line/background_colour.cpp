#include "background_colour.h"

#include <fmt/format.h>

#include <charconv>

namespace command_line {

std::optional<std::uint32_t> parse_background(std::string_view text) {
    if (text == "transparent")
        return 0x00000000u;
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return std::nullopt;
    // Hexadecimal digits only: from_chars takes no sign or prefix for an
    // unsigned number.
    std::uint32_t value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data() + 1, end, value, 16);
    if (failure != std::errc() || stop != end)
        return std::nullopt;
    // #RRGGBBAA keeps its alpha in the lowest byte; a picture's pixel in the highest.
    return text.size() == 7 ? 0xFF000000u | value : (value >> 8) | (value << 24);
}

std::string background_text(std::uint32_t background) {
    if (background == 0)
        return "transparent";
    if (background >> 24 == 0xFF)
        return fmt::format("#{:06X}", background & 0xFFFFFF);
    return fmt::format("#{:06X}{:02X}", background & 0xFFFFFF, background >> 24);
}

}  // namespace command_line
