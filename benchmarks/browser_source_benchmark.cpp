// The browser source: the delay from the window handing it a changed frame
// (once a frame, after the ticks) to a page's stream receiving its picture,
// and what handing it a frame costs the window.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "browser_source.h"
#include "canvas_frames.h"

namespace {

using Clock = std::chrono::steady_clock;

// A frame as the plugin draws the default view: its grid, outline and 22
// icons of the trail, the newest at `x`.
host::Frame ViewFrame(int x) {
    host::Frame frame;
    const auto colour = [&](std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        AddColour(frame, r, g, b, a);
    };
    auto at = [&](int px, int py) {
        frame.calls.push_back({host::CanvasCall::Op::SetPosition, {}, {px, py}});
    };
    colour(193, 189, 189, 204);
    at(22, 22);
    frame.calls.push_back({host::CanvasCall::Op::DrawBox, {}, {180, 180}});
    for (int line = 1; line < 4; ++line) {
        frame.calls.push_back(
            {host::CanvasCall::Op::DrawLine, {}, {22 + 45 * line, 22}, {22 + 45 * line, 202}});
        frame.calls.push_back(
            {host::CanvasCall::Op::DrawLine, {}, {22, 22 + 45 * line}, {202, 22 + 45 * line}});
    }
    for (int i = 0; i < 22; ++i) {
        colour(255, std::uint8_t(255 - 10 * i), 0, std::uint8_t(255 - 10 * i));
        at(100 + (x + i * 3) % 90, 100 + i * 2);
        frame.calls.push_back({host::CanvasCall::Op::FillBox, {}, {10, 10}});
    }
    return frame;
}

constexpr pictures::Crop kRegion{0, 0, 224, 224};

// A page's stream, read on a thread of its own: when each picture came.
class Page {
  public:
    explicit Page(int port) : client_("127.0.0.1", port) {
        reader_ = std::thread([this] {
            std::string buffer;
            client_.Get("/stream", [&](const char* data, std::size_t length) {
                buffer.append(data, length);
                for (std::size_t end; (end = buffer.find("\n\n")) != std::string::npos;) {
                    const std::string event = buffer.substr(0, end);
                    buffer.erase(0, end + 2);
                    if (event.starts_with("id: ")) {
                        std::lock_guard lock(mutex_);
                        last_ = std::stoull(event.substr(4));
                        came_ = Clock::now();
                        arrived_.notify_all();
                    }
                }
                return !stopping_;
            });
        });
    }
    ~Page() {
        stopping_ = true;
        client_.stop();
        reader_.join();
    }
    // When the picture numbered `number` (or a later one) came.
    Clock::time_point WaitFor(std::uint64_t number) {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [&] { return last_ >= number; });
        return came_;
    }

  private:
    httplib::Client client_;
    std::thread reader_;
    std::atomic<bool> stopping_ = false;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::uint64_t last_ = 0;
    Clock::time_point came_;
};

int PortOf(const std::string& url) {
    return std::stoi(url.substr(url.rfind(':') + 1));
}

// From offer() to the page holding the picture: the picture made (cairo,
// PNG, base64) on the source's thread, then sent over loopback. Median and
// p99 of the iterations, in microseconds.
void TickToPage(benchmark::State& state) {
    padtrail_live::BrowserSource source;
    std::string error;
    if (!source.start({}, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Page page(PortOf(source.url()));
    while (source.pages() < 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<double> delays;
    std::uint64_t number = 0;
    for (auto _ : state) {
        const Clock::time_point offered = Clock::now();
        source.offer(ViewFrame(int(number)), kRegion);
        ++number;
        const Clock::time_point came = page.WaitFor(number);
        const double seconds = std::chrono::duration<double>(came - offered).count();
        state.SetIterationTime(seconds);
        delays.push_back(seconds * 1e6);
        // A new frame at most once a display frame, as the window offers them.
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    std::sort(delays.begin(), delays.end());
    state.counters["median_us"] = delays[delays.size() / 2];
    state.counters["p99_us"] = delays[std::min(delays.size() - 1, delays.size() * 99 / 100)];
}
BENCHMARK(TickToPage)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);

// What the window pays once a frame: handing over a frame that changed (its
// calls copied into the source's own), and one that did not.
void OfferChanged(benchmark::State& state) {
    padtrail_live::BrowserSource source;
    const host::Frame a = ViewFrame(0), b = ViewFrame(1);
    bool flip = false;
    for (auto _ : state) {
        source.offer(flip ? a : b, kRegion);
        flip = !flip;
    }
}
BENCHMARK(OfferChanged);

void OfferUnchanged(benchmark::State& state) {
    padtrail_live::BrowserSource source;
    const host::Frame a = ViewFrame(0);
    source.offer(a, kRegion);
    for (auto _ : state)
        source.offer(a, kRegion);
}
BENCHMARK(OfferUnchanged);

}  // namespace
