/*
 * Turns directives back into script lines and writes them to an output file between start and
 * stop. Ticks are held in `run_` while their input stays the same; a line of another kind, a
 * changed input or the stop writes them out first, which keeps the script in playing order.
 */
#include "session_writer.h"

#include <fmt/format.h>

#include <cstring>  // std::memcmp
#include <fstream>

#include "console.h"  // host::split_words

namespace script {

std::string format_directive(const Directive& d) {
    using Kind = Directive::Kind;
    switch (d.kind) {
    case Kind::tick:
        return fmt::format("tick {} {} {} {}", d.count, d.steer, d.pitch, d.jump ? 1 : 0);
    case Kind::wait:
        return fmt::format("wait {}", d.seconds);
    case Kind::frame:
        return fmt::format("frame {}", d.count);
    case Kind::console: {
        const std::vector<std::string> words = host::split_words(d.text);
        if (words.empty())
            return "";
        // Every word in double quotes, its own quotes and backslashes escaped,
        // so the script reads back exactly the words that were typed: a '#'
        // or "//" in one is no comment.
        std::string line = "console";
        // A typed word a"b is written as "a\"b".
        for (const std::string& word : words) {
            line += " \"";
            for (const char c : word) {
                if (c == '"' || c == '\\')
                    line += '\\';
                line += c;
            }
            line += '"';
        }
        return line;
    }
    case Kind::mode:
        return std::string("mode ") + host::mode_name(d.mode);
    case Kind::match:
        return d.flag ? "match ended" : "match running";
    case Kind::car:
        return d.flag ? "car local" : "car none";
    case Kind::cars:
        return fmt::format("cars {}", d.count);
    case Kind::unload:
        return "unload";
    case Kind::load:
        return "load";
    }
    return "";
}

bool is_recording(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    // Room for the mark even behind a three-byte byte-order mark.
    std::string start(3 + kRecordingMark.size(), '\0');
    file.read(start.data(), static_cast<std::streamsize>(start.size()));
    // Cut to what was read: a short or unopened file leaves fewer bytes or none, and the answer is
    // false.
    start.resize(static_cast<std::size_t>(file.gcount()));
    if (start.starts_with("\xEF\xBB\xBF"))
        start.erase(0, 3);
    return start.starts_with(kRecordingMark);
}

bool SessionWriter::start(const std::filesystem::path& path, std::string& error) {
    // A new Directive has count 1, which would pass for a waiting tick; zero also drops ticks left
    // from an earlier script.
    run_.count = 0;
    if (!file_.prepare(path)) {
        error = file_.failure();
        return false;
    }
    path_ = path;
    return true;
}

bool SessionWriter::stop(std::string& error) {
    // Stopping when nothing was started succeeds and leaves `error` untouched.
    if (!file_.is_prepared())
        return true;
    // Must come before the commit, or the last run of ticks would be missing.
    flush_ticks();
    const bool ok = file_.commit();
    error = file_.failure();
    return ok;
}

void SessionWriter::write(const Directive& d) {
    if (!file_.is_prepared())
        return;
    // Merged counts stay within what the parser accepts. Subtracting avoids overflowing an int:
    // with 119,999,990 held and 20 more, the limit is 119,999,980, so a new line begins.
    if (d.kind == Directive::Kind::tick) {
        // The same bits, not just equal values: -0 and 0 stay apart.
        if (run_.count > 0 && std::memcmp(&d.steer, &run_.steer, sizeof d.steer) == 0 &&
            std::memcmp(&d.pitch, &run_.pitch, sizeof d.pitch) == 0 && d.jump == run_.jump &&
            run_.count <= kMaxTicks - d.count) {
            run_.count += d.count;
            return;
        }
        flush_ticks();
        run_ = d;
        return;
    }
    const std::string line = format_directive(d);
    // Returns before the flush, so an empty console line does not split a run of ticks.
    if (line.empty())
        return;
    flush_ticks();
    file_.write(line + "\n");
}

void SessionWriter::flush_ticks() {
    if (run_.count == 0)
        return;
    file_.write(format_directive(run_) + "\n");
    // Marks the run as written, so a second flush adds nothing.
    run_.count = 0;
}

}  // namespace script
