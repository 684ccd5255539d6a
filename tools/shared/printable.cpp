/*
 * Walks the text from the front, copying each well-formed sequence whole and otherwise escaping a
 * single byte, so one bad byte does not swallow the valid characters behind it.
 */
#include "printable.h"

#include <fmt/format.h>

namespace tools {

namespace {

// The length of the UTF-8 sequence at the start of `text` that is safe to
// show as it is, or 0 when its first byte must be escaped.
std::size_t shown_as_is(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead >= 0x20 && lead < 0x7F)
        return 1;
    std::size_t length = 0;
    char32_t code = 0;
    // C0 and C1 could only begin overlong forms of ASCII, so two-byte leads start at C2.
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
    // The decoded value catches what the lead byte lets through: E0 80 80 gives 0, below 0x800,
    // and C2 9B gives 0x9B, a control character.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    const bool c1_control = code >= 0x80 && code <= 0x9F;
    if (overlong || surrogate || c1_control || code > 0x10FFFF)
        return 0;
    return length;
}

}  // namespace

std::string printable(std::string_view text, std::size_t limit) {
    std::string shown;
    const std::size_t size = text.size();
    std::size_t i = 0;
    // The limit counts escaped output and is tested before each step, so the last sequence or
    // escape may run past it but is not split.
    while (i < size && shown.size() < limit) {
        const std::size_t run = shown_as_is(text.substr(i));
        if (run) {
            shown.append(text.substr(i, run));
            i += run;
            continue;
        }
        const char c = text[i++];
        if (c == '\t')
            shown += "\\t";
        else if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else
            shown += fmt::format("\\x{:02X}", static_cast<unsigned char>(c));
    }
    // Unread input remains only when the limit ended the loop; the count given is the whole
    // input's.
    if (i < size)
        shown += fmt::format("... ({} bytes)", size);
    return shown;
}

}  // namespace tools
