/*
 * Draws one terminal line that each due update overwrites, with the time left extrapolated from
 * the share done so far. A steady clock limits the drawing, and shown_ records whether there is a
 * line to erase.
 */
#include "progress.h"

#include <fmt/format.h>

#include <ostream>

namespace messages {

// A total of zero or less disables the line, so update never divides by zero.
Progress::Progress(std::ostream& terminal, bool enabled, std::string what, std::int64_t total)
    : terminal_(terminal), enabled_(enabled && total > 0), what_(std::move(what)), total_(total),
      start_(Clock::now()), next_draw_(start_ + std::chrono::seconds(1)) {}

Progress::~Progress() {
    finish();
}

void Progress::update(std::int64_t done, std::string_view detail) {
    if (!enabled_)
        return;
    const Clock::time_point now = Clock::now();
    if (now < next_draw_)
        return;
    next_draw_ = now + std::chrono::milliseconds(250);
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    const double share = static_cast<double>(done) / static_cast<double>(total_);
    std::string line = fmt::format("{}: {:.0f}%", what_, 100 * share);
    if (!detail.empty())
        line += fmt::format(" ({})", detail);
    line += fmt::format(", {:.0f} s", elapsed);
    // With 25 of 100 done after 10 s, share is 0.25 and 10 / 0.25 - 10 gives 30 s left; a zero
    // share has no estimate.
    if (share > 0)
        line += fmt::format(", about {:.0f} s left", elapsed / share - elapsed);
    terminal_ << "\r\x1b[K" << line << std::flush;
    shown_ = true;
}

bool Progress::due() const {
    return enabled_ && Clock::now() >= next_draw_;
}

void Progress::clear() {
    if (shown_)
        terminal_ << "\r\x1b[K" << std::flush;
    shown_ = false;
}

void Progress::finish() {
    clear();
    enabled_ = false;
}

}  // namespace messages
