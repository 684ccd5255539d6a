#pragma once
// What a program's --help says of one option.
#include <string>

// The words after "  OPTION " on its line, blanks trimmed: empty when the
// option is missing or says nothing of itself.
inline std::string OptionHelp(const std::string& help, const std::string& option) {
    const std::string start = "\n  " + option + " ";
    const auto at = ("\n" + help).find(start);
    if (at == std::string::npos)
        return "";
    const auto from = at + start.size() - 1;  // back to help's own offsets
    const auto end = help.find('\n', from);
    const std::string rest = help.substr(from, end == std::string::npos ? end : end - from);
    const auto first = rest.find_first_not_of(' ');
    return first == std::string::npos ? "" : rest.substr(first);
}
