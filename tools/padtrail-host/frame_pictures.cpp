/*
 * Names, marks, checks and clears the pictures of --png-dir. marked_picture() puts a fixed text
 * chunk at a fixed place in a PNG, which lets carries_mark() recognise it later by comparing
 * bytes, without decoding the picture. Before a run, picture_conflict() works out the names from
 * the directives alone; remove_old_frames() deletes a file only when its name, its mark and the
 * run's own list of paths all allow it.
 */
#include "frame_pictures.h"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <ostream>

#include "output_file.h"
#include "printable.h"

namespace padtrail_host {

namespace fs = std::filesystem;

namespace {

// tEXt: keyword, NUL, text.
constexpr char kMarkChunk[] = "Software\0padtrail-host --png-dir";
// Drops only the literal's closing NUL; the one after the keyword counts, which makes 32 bytes.
constexpr std::size_t kMarkBytes = sizeof kMarkChunk - 1;
// The PNG signature (8 bytes) and the IHDR chunk (25): the mark follows.
constexpr std::size_t kMarkAt = 33;

// The CRC-32 that PNG asks for at the end of each chunk. The table is built once, on the first
// call.
std::uint32_t crc32(std::string_view bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char byte : bytes)
        c = table[(c ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void put_big_endian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>(value >> shift & 0xFF);
}

// Length, type, data, CRC: 4 + 4 + 32 + 4 = 44 bytes. The length counts the data alone, while the
// CRC covers type and data. carries_mark() compares these bytes exactly, so after any change here
// pictures of earlier runs no longer count as marked.
std::string mark_chunk() {
    std::string chunk;
    put_big_endian(chunk, kMarkBytes);
    const std::string body = std::string("tEXt") + std::string(kMarkChunk, kMarkBytes);
    chunk += body;
    put_big_endian(chunk, crc32(body));
    return chunk;
}

// Exactly six digits: in the 16 characters of frame-000042.png the first non-digit from position 6
// on is the dot at 12.
bool is_frame_picture(const std::string& name) {
    return name.size() == 16 && name.starts_with("frame-") && name.ends_with(".png") &&
           name.find_first_not_of("0123456789", 6) == 12;
}

}  // namespace

// IHDR has to stay the first chunk of a PNG, so the mark goes right behind it. Bytes too short to
// hold a header come back unchanged.
std::string marked_picture(const std::string& png) {
    if (png.size() < kMarkAt)
        return png;
    return png.substr(0, kMarkAt) + mark_chunk() + png.substr(kMarkAt);
}

// Reads the first 33 + 44 = 77 bytes; a file that is shorter or cannot be opened counts as
// unmarked.
bool carries_mark(const fs::path& path) {
    const std::string chunk = mark_chunk();
    std::string head(kMarkAt + chunk.size(), '\0');
    std::ifstream in(path, std::ios::binary);
    return in.read(head.data(), static_cast<std::streamsize>(head.size())) &&
           head.starts_with("\x89PNG\r\n\x1A\n") && head.substr(kMarkAt) == chunk;
}

std::string frame_picture_name(long long index) {
    return fmt::format("frame-{:06}.png", index);
}

std::optional<std::string> picture_conflict(const fs::path& folder,
                                            const std::vector<script::Directive>& directives,
                                            const outputs::OutputRule& rule) {
    // The names the session writes, as ranges of frame numbers and named
    // stills: a session of millions of frames is not spelled out.
    struct Range {
        long long first, last;
    };
    std::vector<Range> numbered;
    std::vector<std::string> named;
    long long index = 0;
    for (const script::Directive& d : directives) {
        if (d.kind != script::Directive::Kind::frame)
            continue;
        if (d.still && d.name.empty() && d.count > 0)
            numbered.push_back({index, index + d.count - 1});
        else if (d.still && d.count > 0)
            named.push_back(d.name + ".png");
        // Frames without a picture and named stills use up numbers too. Three plain frames, two
        // that are not stills and one more plain frame give the ranges 0 to 2 and 5 to 5.
        index += d.count;
    }
    const auto written = [&](const std::string& name) {
        if (std::find(named.begin(), named.end(), name) != named.end())
            return true;
        if (!is_frame_picture(name))
            return false;
        // Six digits are certain after the check above, so stoll cannot throw.
        const long long number = std::stoll(name.substr(6, 6));
        return std::any_of(numbered.begin(), numbered.end(), [&](const Range& range) {
            return number >= range.first && number <= range.last;
        });
    };
    // Both sides go through landing_place(), so that folders are compared by where they lead and
    // not by how they were typed.
    const fs::path place = outputs::landing_place(folder);
    for (const auto& [what, path] : rule.named()) {
        const fs::path landing = outputs::landing_place(path);
        if (landing.parent_path() == place && written(landing.filename().string()))
            return fmt::format("--png-dir would write {} over {} ({})",
                               messages::printable(landing.filename().string()), what,
                               messages::printable(path.string()));
    }
    return std::nullopt;
}

// The cheap test of the name comes before the mark, which needs the file opened. Files that this
// run reads or writes stay, even when marked.
bool remove_old_frames(const fs::path& folder, const outputs::OutputRule& rule, std::ostream& out,
                       std::ostream& err) {
    std::error_code error;
    int removed = 0;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file() && is_frame_picture(entry.path().filename().string()) &&
            carries_mark(entry.path()) && !rule.names(entry.path()) &&
            fs::remove(entry.path(), error))
            ++removed;
        if (error)
            break;
    }
    const std::string shown = messages::printable(folder.string());
    // Also set when the folder could not be opened, in which case the loop did not run at all.
    if (error) {
        err << "padtrail-host: cannot clear " << shown << ": " << error.message() << "\n";
        return false;
    }
    if (removed)
        out << "padtrail-host: removed " << removed << " frame pictures of an earlier run from "
            << shown << "\n";
    return true;
}

}  // namespace padtrail_host
