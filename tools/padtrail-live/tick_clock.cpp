#include "tick_clock.h"

namespace padtrail_live {

namespace {

// After a stall (a window drag, a slow disk) at most this many ticks catch up
// in one frame; the rest of the lost time is dropped rather than spiral.
constexpr int kMostTicksPerFrame = 8;

}  // namespace

int TickClock::due(Clock::time_point now, std::optional<int> exactly) {
    const double elapsed = std::chrono::duration<double>(now - last_time_).count();
    last_time_ = now;
    int due = 0;
    if (exactly) {
        due = *exactly;
    } else if (!paused_) {
        debt_ += elapsed;
        due = static_cast<int>(debt_ / kTickSeconds);
        debt_ -= due * kTickSeconds;
        if (due > kMostTicksPerFrame) {
            due = kMostTicksPerFrame;
            debt_ = 0;
        }
    } else if (step_once_) {
        due = 1;
    }
    step_once_ = false;
    return due;
}

TickClock::Clock::time_point TickClock::next_tick_at() const {
    if (paused_ && !step_once_)
        return Clock::time_point::max();
    if (paused_)
        return last_time_;
    // A microsecond past the moment, so the tick is due when the loop wakes
    // and no rounding of the clock's ticks has it wake twice.
    return last_time_ +
           std::chrono::ceil<Clock::duration>(std::chrono::duration<double>(kTickSeconds - debt_)) +
           std::chrono::microseconds(1);
}

FramePacer::Clock::time_point FramePacer::next(Clock::time_point now, int fps) {
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    due_ += period;
    if (due_ < now - period)
        due_ = now;
    return due_;
}

bool Replay::playing() const {
    return next_ < directives_.size() || ticks_left_ > 0 || wait_left_ > kWaitCrumb;
}

bool Replay::next(script::Directive& d) {
    using Kind = script::Directive::Kind;
    for (;;) {
        if (ticks_left_ > 0) {
            --ticks_left_;
            d = directives_[next_ - 1];
            d.count = 1;
            return true;
        }
        if (wait_left_ > kWaitCrumb) {
            wait_left_ -= kTickSeconds;
            d = script::Directive{.kind = Kind::wait, .seconds = kTickSeconds};
            return true;
        }
        if (next_ == directives_.size())
            return false;
        const script::Directive& here = directives_[next_++];
        if (here.kind == Kind::tick)
            ticks_left_ = here.count;
        else if (here.kind == Kind::wait)
            wait_left_ += here.seconds;       // what the last wait overshot is owed back
        else if (here.kind != Kind::frame) {  // the window draws its own frames
            d = here;
            return true;
        }
    }
}

}  // namespace padtrail_live
