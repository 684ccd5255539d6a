#include "session_recorder.h"

#include <fmt/format.h>

#include <cstring>  // std::memcmp

namespace padtrail_live {

bool SessionRecorder::start(const std::filesystem::path& path, const std::string& header,
                            std::string& error) {
    run_ = 0;
    if (!file_.open(path)) {
        error = file_.failure();
        return false;
    }
    file_.write(header);
    return true;
}

bool SessionRecorder::stop(std::string& error) {
    if (!file_.is_open())
        return true;
    flush_ticks();
    const bool ok = file_.close();
    error = file_.failure();
    return ok;
}

void SessionRecorder::tick(float steer, float pitch, bool jump) {
    if (!file_.is_open())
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
    if (!file_.is_open())
        return;
    flush_ticks();
    file_.write(directive);
    file_.write("\n");
}

void SessionRecorder::flush_ticks() {
    if (run_ == 0)
        return;
    // {fmt}'s shortest form reads back to the same float.
    file_.write(fmt::format("tick {} {} {} {}\n", run_, steer_, pitch_, jump_ ? 1 : 0));
    run_ = 0;
}

}  // namespace padtrail_live
