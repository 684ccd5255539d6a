#pragma once
// Text from outside (script words, console lines, arguments) made safe to show
// on a terminal.
#include <string>
#include <string_view>

namespace messages {

// Control characters and bytes that are not UTF-8 become \xNN escapes;
// characters that are invisible or reorder the text (a zero-width space, a
// right-to-left override) become \u{XXXX}, as do default-ignorable ones
// (variation selectors, fillers); a backslash that would read as the start of
// an escape becomes \\, so no two texts show the same; text longer than
// `limit` bytes is cut there and ends in "... (N bytes)".
std::string printable(std::string_view text, std::size_t limit = 200);

// The longest start of `text` of at most `bytes` bytes that ends at a UTF-8
// character's boundary.
std::string character_prefix(std::string_view text, std::size_t bytes);

}  // namespace messages
