// The delay from the stick to the screen in padtrail-live: a controller's
// event (SDL's virtual joystick) to the input tick that records it, and to
// the buffer swap of the frame that shows it, in the ordinary window and in
// the overlay. The frames come as they do for a player (the clock paces them
// at the display's rate, 60 a second under Xvfb). Run under a display:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/benchmarks/live_latency_benchmark
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "canvas_recorder.h"
#include "live_app.h"
#include "virtual_devices.h"

namespace {

using Clock = std::chrono::steady_clock;

// Where the frame drew the newest sample's icon: the trail is drawn newest
// first, after the square's outline.
std::string Newest(const host::Frame& frame) {
    const std::string trace = host::trace_lines(frame);
    const std::string mark = R"("op":"SetPosition","pos":[)";
    const auto at = trace.rfind(mark, trace.find("FillBox"));
    return at == std::string::npos ? "" : trace.substr(at, trace.find(']', at) - at);
}

double Percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(values.size() * share))];
}

void StickToScreen(benchmark::State& state) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("padtrail-latency-" + std::to_string(getpid()));
    padtrail_live::Options options;
    options.plugin = PADTRAIL_MODULE;
    options.data = data;
    options.overlay = state.range(0) != 0;
    std::ostringstream out, err;
    {
        padtrail_live::LiveApp app(options, out, err);
        if (app.open() != 0) {
            state.SkipWithError(err.str().c_str());
            return;
        }
        const int device = AttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
        SDL_Joystick* pad = SDL_JoystickOpen(device);
        for (int i = 0; i < 30; ++i)  // the settings loaded, the controller in use
            app.frame();
        std::vector<double> to_tick, to_swap;
        // A hand moves the stick at moments of its own, while the window's
        // loop runs as it always does: another thread, one move waiting for
        // its frame at a time, the next 20 ms after that frame and then at
        // a moment drawn evenly from a whole frame's time, so the moves fall
        // at every phase of the frames and the ticks.
        std::mutex mutex;
        std::condition_variable shown;
        bool pending = false, stopping = false;
        Clock::time_point moved;
        std::thread hand([&] {
            Sint16 value = 32767;
            std::mt19937 random(7);
            std::uniform_int_distribution<int> phase(0, 16666);
            for (;;) {
                std::this_thread::sleep_for(std::chrono::microseconds(20000 + phase(random)));
                std::unique_lock lock(mutex);
                if (stopping)
                    return;
                value = value > 0 ? -32768 : 32767;
                moved = Clock::now();
                SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, value);
                pending = true;
                shown.wait(lock, [&] { return !pending || stopping; });
            }
        });
        for (auto _ : state) {
            std::string before = Newest(app.last_frame());
            for (;;) {
                app.frame();
                std::lock_guard lock(mutex);
                if (pending && Newest(app.last_frame()) != before)
                    break;
                if (!pending)
                    before = Newest(app.last_frame());
            }
            std::lock_guard lock(mutex);
            // The tick that first read the move, which need not be the
            // frame's last.
            const double tick =
                std::chrono::duration<double, std::milli>(app.stick_changed_at() - moved).count();
            const double swap =
                std::chrono::duration<double, std::milli>(app.last_swap_at() - moved).count();
            to_tick.push_back(tick);
            to_swap.push_back(swap);
            state.SetIterationTime(swap / 1000);
            pending = false;
            shown.notify_all();
        }
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        shown.notify_all();
        hand.join();
        state.counters["tick_median_ms"] = Percentile(to_tick, 0.5);
        state.counters["tick_p99_ms"] = Percentile(to_tick, 0.99);
        state.counters["swap_median_ms"] = Percentile(to_swap, 0.5);
        state.counters["swap_p99_ms"] = Percentile(to_swap, 0.99);
        SDL_JoystickClose(pad);
        SDL_JoystickDetachVirtual(device);
        app.close();
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(StickToScreen)
    ->ArgName("overlay")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

}  // namespace
