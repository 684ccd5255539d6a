#pragma once
// How often the controller in use reports its stick: the distinct reports of
// the last second. SDL sends an axis only when it changes, so a still stick
// sends nothing, and its rate is none ("at rest"), never a false figure.
#include <array>
#include <chrono>
#include <cstddef>

namespace padtrail_live {

class ReportRate {
  public:
    using Clock = std::chrono::steady_clock;

    // The events SDL read from the device in one pump come together; in
    // them, an axis that comes again starts the device's next report.
    void begin_batch() { axes_seen_ = 0; }
    void axis_moved(int axis, Clock::time_point now) {
        const unsigned bit = axis == 0 ? 1u : 2u;
        if (axes_seen_ == 0 || (axes_seen_ & bit) != 0) {
            times_[next_] = now;
            next_ = (next_ + 1) % times_.size();
            count_ = count_ < times_.size() ? count_ + 1 : count_;
            axes_seen_ = 0;
        }
        axes_seen_ |= bit;
    }
    void clear() {
        count_ = 0;
        axes_seen_ = 0;
    }
    // The reports in the second up to `now`.
    int per_second(Clock::time_point now) const {
        int reports = 0;
        for (std::size_t i = 0; i < count_; ++i) {
            const Clock::time_point at = times_[(next_ + times_.size() - 1 - i) % times_.size()];
            if (now - at > std::chrono::seconds(1))
                break;
            ++reports;
        }
        return reports;
    }

  private:
    // More than any device reports in a second (USB polls at 8000 Hz at most).
    std::array<Clock::time_point, 8192> times_{};
    std::size_t next_ = 0;
    std::size_t count_ = 0;
    unsigned axes_seen_ = 0;
};

}  // namespace padtrail_live
