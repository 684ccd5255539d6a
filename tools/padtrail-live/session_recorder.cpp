#include "session_recorder.h"

#include <fmt/format.h>

#include <cstring>  // std::memcmp

#include "console.h"  // host::split_words

namespace padtrail_live {

bool SessionRecorder::start(const std::filesystem::path& path, const std::string& header,
                            std::string& error) {
    run_ = 0;
    if (!file_.prepare(path)) {
        error = file_.failure();
        return false;
    }
    path_ = path;
    file_.write(header);
    return true;
}

bool SessionRecorder::stop(std::string& error) {
    if (!file_.is_prepared())
        return true;
    flush_ticks();
    const bool ok = file_.commit();
    error = file_.failure();
    return ok;
}

void SessionRecorder::tick(float steer, float pitch, bool jump) {
    if (!file_.is_prepared())
        return;
    // The same bits, not just equal values: -0 and 0 stay apart.
    if (run_ > 0 && std::memcmp(&steer, &steer_, sizeof steer) == 0 &&
        std::memcmp(&pitch, &pitch_, sizeof pitch) == 0 && jump == jump_ && run_ < 120'000'000) {
        ++run_;
        return;
    }
    flush_ticks();
    steer_ = steer;
    pitch_ = pitch;
    jump_ = jump;
    run_ = 1;
}

void SessionRecorder::line(const std::string& directive) {
    if (!file_.is_prepared())
        return;
    flush_ticks();
    file_.write(directive);
    file_.write("\n");
}

void SessionRecorder::console(const std::string& console_line) {
    const std::vector<std::string> words = host::split_words(console_line);
    if (words.empty())
        return;  // the console does nothing with it either
    std::string directive = "console";
    for (const std::string& word : words) {
        // A word with a double quote in it came unquoted and holds no blank.
        if (word.find('"') == std::string::npos)
            directive += " \"" + word + "\"";
        else
            directive += " " + word;
    }
    line(directive);
}

void SessionRecorder::flush_ticks() {
    if (run_ == 0)
        return;
    // {fmt}'s shortest form reads back to the same float.
    file_.write(fmt::format("tick {} {} {} {}\n", run_, steer_, pitch_, jump_ ? 1 : 0));
    run_ = 0;
}

}  // namespace padtrail_live
