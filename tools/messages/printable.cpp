#include "printable.h"

#include <fmt/format.h>

#include <cctype>  // std::isxdigit

namespace messages {

namespace {

// Unicode's format characters (general category Cf), its default-ignorable
// code points (variation selectors, fillers, tags: nothing shows for them)
// and its two line breaks other than line feed: invisible, or they reorder
// what follows, so a word holding one could pass for another on a terminal.
bool invisible(char32_t code) {
    static constexpr char32_t ranges[][2] = {
        {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},   {0x061C, 0x061C},
        {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},
        {0x115F, 0x1160},   {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x200B, 0x200F},
        {0x2028, 0x202E},   {0x2060, 0x206F},   {0x3164, 0x3164},   {0xFE00, 0xFE0F},
        {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},   {0x110BD, 0x110BD},
        {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
        {0xE0000, 0xE0FFF},
    };
    for (const auto& range : ranges)
        if (code >= range[0] && code <= range[1])
            return true;
    return false;
}

// The length of the well-formed UTF-8 sequence at the start of `text`, with
// the character it encodes in `code`, or 0 when its first byte is no such
// sequence's start (a control character or not UTF-8).
std::size_t utf8_sequence(std::string_view text, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead >= 0x20 && lead < 0x7F) {
        code = lead;
        return 1;
    }
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (byte(i) & 0x3F);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    const bool c1_control = code >= 0x80 && code <= 0x9F;
    if (overlong || surrogate || c1_control || code > 0x10FFFF)
        return 0;
    return length;
}

// Whether what follows a backslash would make it read as an escape: another
// backslash, "u{", or "x" and two hexadecimal digits.
bool starts_an_escape(std::string_view after) {
    const auto hex = [&](std::size_t i) {
        return i < after.size() && std::isxdigit(static_cast<unsigned char>(after[i]));
    };
    return after.starts_with('\\') || after.starts_with("u{") ||
           (after.starts_with('x') && hex(1) && hex(2));
}

}  // namespace

std::string printable(std::string_view text, std::size_t limit) {
    std::string shown;
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size && shown.size() < limit) {
        char32_t code = 0;
        const std::size_t run = utf8_sequence(text.substr(i), code);
        if (run && invisible(code)) {
            shown += fmt::format("\\u{{{:04X}}}", static_cast<std::uint32_t>(code));
            i += run;
            continue;
        }
        // A backslash that would read as the start of one of these escapes is
        // escaped itself, so the text "\\x0A" never shows as a line feed does;
        // any other stays as it is, and a Windows path reads as one.
        if (run == 1 && code == '\\' && starts_an_escape(text.substr(i + 1))) {
            shown += "\\\\";
            ++i;
            continue;
        }
        if (run) {
            shown.append(text.substr(i, run));
            i += run;
            continue;
        }
        shown += fmt::format("\\x{:02X}", static_cast<unsigned char>(text[i++]));
    }
    if (i < size)
        shown += fmt::format("... ({} bytes)", size);
    return shown;
}

std::string character_prefix(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes)
        return std::string(text);
    // A continuation byte at the cut belongs to the character before it.
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;
    return std::string(text.substr(0, bytes));
}

}  // namespace messages
