#pragma once
// A line of progress on a terminal for long work: how much of it is done, the
// time it has taken and about how long the rest will take. Quiet for work that
// ends within a second, and when the stream is no terminal.
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace messages {

class Progress {
  public:
    // `enabled` false: every call does nothing.
    Progress(std::ostream& terminal, bool enabled, std::string what, std::int64_t total);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // `done` of `total` units, with `detail` saying what they are; redraws a
    // few times a second at most.
    void update(std::int64_t done, std::string_view detail = {});
    // Whether an update now would draw: a detail costly to make is made only then.
    bool due() const;
    // Clears the line, so another can be printed; the next update draws it again.
    void clear();
    // Clears the line for good.
    void finish();

  private:
    using Clock = std::chrono::steady_clock;

    std::ostream& terminal_;
    bool enabled_;
    bool shown_ = false;
    std::string what_;
    std::int64_t total_;
    Clock::time_point start_;
    Clock::time_point next_draw_;
};

}  // namespace messages
