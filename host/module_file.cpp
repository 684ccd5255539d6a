#include "module_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace host {

namespace {

// The file's bytes as they are read, with bounds every read checks.
class FileBytes {
  public:
    FileBytes(const std::filesystem::path& path) : in_(path, std::ios::binary) {
        std::error_code error;
        size_ = std::filesystem::file_size(path, error);
        if (error)
            size_ = 0;
    }
    std::uint64_t size() const { return size_; }
    // Whether [offset, offset + length) lies within the file.
    bool holds(std::uint64_t offset, std::uint64_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }
    // A little-endian unsigned number of `bytes` bytes at `offset`; false
    // when the file does not reach that far.
    bool number(std::uint64_t offset, int bytes, std::uint64_t& value) {
        unsigned char buffer[8] = {};
        if (!holds(offset, static_cast<std::uint64_t>(bytes)))
            return false;
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        if (!in_.read(reinterpret_cast<char*>(buffer), bytes))
            return false;
        value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | buffer[i];
        return true;
    }

  private:
    std::ifstream in_;
    std::uint64_t size_ = 0;
};

std::string cut_short(const char* part, std::uint64_t end, std::uint64_t size) {
    return fmt::format("the module is cut short: its {} end at byte {}, the file has {} (is it "
                       "still being written?)",
                       part, end, size);
}

// Checks a table of `count` entries of `entry` bytes at `offset`.
bool table_held(FileBytes& file, const char* part, std::uint64_t offset, std::uint64_t count,
                std::uint64_t entry, std::string& reason) {
    if (count != 0 &&
        (entry == 0 || count > UINT64_MAX / entry || !file.holds(offset, count * entry))) {
        reason = cut_short(part, offset + count * entry, file.size());
        return false;
    }
    return true;
}

bool elf_whole(FileBytes& file, std::string& reason) {
    std::uint64_t word_class = 0;
    file.number(4, 1, word_class);
    const bool wide = word_class == 2;  // 64-bit; 1 is 32-bit
    const int address = wide ? 8 : 4;
    std::uint64_t phoff = 0, shoff = 0, phentsize = 0, phnum = 0, shentsize = 0, shnum = 0;
    const std::uint64_t after_entry = 24 + address;  // e_phoff follows e_entry
    if (!file.number(after_entry, address, phoff) ||
        !file.number(after_entry + address, address, shoff) ||
        !file.number(after_entry + 2 * address + 6, 2, phentsize) ||
        !file.number(after_entry + 2 * address + 8, 2, phnum) ||
        !file.number(after_entry + 2 * address + 10, 2, shentsize) ||
        !file.number(after_entry + 2 * address + 12, 2, shnum)) {
        reason = cut_short("headers", wide ? 64 : 52, file.size());
        return false;
    }
    if (!table_held(file, "program headers", phoff, phnum, phentsize, reason) ||
        (shoff != 0 && !table_held(file, "section headers", shoff, shnum, shentsize, reason)))
        return false;
    // What the loader maps: every segment's bytes in the file.
    for (std::uint64_t i = 0; i < phnum; ++i) {
        const std::uint64_t at = phoff + i * phentsize;
        std::uint64_t offset = 0, filesz = 0;
        const bool read = wide ? file.number(at + 8, 8, offset) && file.number(at + 32, 8, filesz)
                               : file.number(at + 4, 4, offset) && file.number(at + 16, 4, filesz);
        if (!read || !file.holds(offset, filesz)) {
            reason = cut_short("segments", offset + filesz, file.size());
            return false;
        }
    }
    return true;
}

bool pe_whole(FileBytes& file, std::string& reason) {
    std::uint64_t header = 0, signature = 0, sections = 0, optional_size = 0;
    if (!file.number(0x3C, 4, header) || !file.number(header, 4, signature))
        return true;              // not a PE image: the loader says what it is
    if (signature != 0x00004550)  // "PE\0\0"
        return true;
    if (!file.number(header + 6, 2, sections) || !file.number(header + 20, 2, optional_size)) {
        reason = cut_short("headers", header + 24, file.size());
        return false;
    }
    const std::uint64_t table = header + 24 + optional_size;
    if (!table_held(file, "section headers", table, sections, 40, reason))
        return false;
    // A build with symbols ends in its COFF symbol table and the string table
    // after it, whose first four bytes are its own length.
    std::uint64_t symbols = 0, symbol_count = 0, strings_size = 0;
    file.number(header + 12, 4, symbols);
    file.number(header + 16, 4, symbol_count);
    if (symbols != 0) {
        if (!table_held(file, "symbols", symbols, symbol_count, 18, reason))
            return false;
        const std::uint64_t strings = symbols + symbol_count * 18;
        if (!file.number(strings, 4, strings_size) || !file.holds(strings, strings_size)) {
            reason = cut_short("symbol names", strings + std::max<std::uint64_t>(strings_size, 4),
                               file.size());
            return false;
        }
    }
    for (std::uint64_t i = 0; i < sections; ++i) {
        std::uint64_t raw_size = 0, raw_offset = 0;
        file.number(table + i * 40 + 16, 4, raw_size);
        file.number(table + i * 40 + 20, 4, raw_offset);
        if (raw_size != 0 && !file.holds(raw_offset, raw_size)) {
            reason = cut_short("sections", raw_offset + raw_size, file.size());
            return false;
        }
    }
    return true;
}

}  // namespace

bool module_file_whole(const std::filesystem::path& path, std::string& reason) {
    FileBytes file(path);
    std::uint64_t magic = 0;
    if (!file.number(0, 4, magic))
        return true;          // too short to be either: the loader refuses it
    if (magic == 0x464C457F)  // "\x7F" "ELF"
        return elf_whole(file, reason);
    if ((magic & 0xFFFF) == 0x5A4D)  // "MZ"
        return pe_whole(file, reason);
    return true;
}

}  // namespace host
