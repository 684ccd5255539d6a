#pragma once
// Text from outside (script words, console lines, arguments) made safe to show
// on a terminal.
#include <string>
#include <string_view>

namespace tools {

// Control characters and bytes that are not UTF-8 become \xNN escapes (tab,
// line feed and carriage return \t, \n, \r); characters that are invisible or
// reorder the text (a zero-width space, a right-to-left override) become
// \u{XXXX}; text longer than `limit` bytes is cut there and ends in
// "... (N bytes)".
std::string printable(std::string_view text, std::size_t limit = 200);

}  // namespace tools
