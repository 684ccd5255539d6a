#pragma once
// What padtrail-live just did (F9, F12, F5, an error the console is told), in
// a line the overlay shows for a while along its bottom margin; and the
// overlay's Esc, which quits only when a second comes soon after.
#include <chrono>
#include <string>

namespace padtrail_live {

// How long the overlay shows what was done, and waits for a second Esc.
inline constexpr std::chrono::seconds kNoticeTime{2};

// `text` as a line of `width` pixels shows it: whole when it fits, else its
// end (a path's file name, then as much of its folder as fits) after "...".
std::string line_end_that_fits(const std::string& text, float width);

class Notices {
  public:
    using Clock = std::chrono::steady_clock;

    void notice(const std::string& text) {
        text_ = text;
        until_ = Clock::now() + kNoticeTime;
    }
    // The line shown now, in the overlay; empty when none shows.
    std::string shown(bool overlay) const {
        return overlay && Clock::now() < until_ ? text_ : std::string();
    }
    // Over the window's foreground, cut at its edge: the view stays as it
    // is, and the browser source never shows it.
    void draw(bool overlay) const;
    // Esc in the overlay: true when it is the second, soon enough after the
    // first (the first may have been meant for the game).
    bool second_esc() {
        if (Clock::now() < quit_armed_until_)
            return true;
        quit_armed_until_ = Clock::now() + kNoticeTime;
        notice("Esc again to quit");
        return false;
    }

  private:
    std::string text_;
    Clock::time_point until_{};
    Clock::time_point quit_armed_until_{};
};

}  // namespace padtrail_live
