#pragma once
// Text this project handles is UTF-8 on every system; a path made from it
// must say so. On Windows, std::filesystem::path made from a narrow string
// reads it in the process's code page (1252 for most), so "dätä" would name
// another folder; made from UTF-8 it names the right one. On POSIX systems
// both are the same bytes.
#include <filesystem>
#include <string>

namespace host {

inline std::filesystem::path path_from_utf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace host
