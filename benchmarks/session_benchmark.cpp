// Ten minutes of play through padtrail-host: 72,000 input ticks with a frame
// every two ticks, no pictures, script reading and module loading included.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "session_runner.h"

namespace {

void TenMinutesOfPlay(benchmark::State& state) {
    // The random suffix keeps benchmark processes running at once out of each other's folders.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("padtrail-session-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    {
        // The inner scope closes the stream, so the whole script is flushed to disk before the
        // first run reads it.
        std::ofstream script(folder / "session.txt");
        script << "wait 0.2\n";
        for (int i = 0; i < 36000; ++i) {
            // The stick moves 0.01 radian a step, a full circle about every 628 steps; the last
            // field is 1 on every 500th step, so 72 times in the session.
            const float angle = static_cast<float>(i) * 0.01f;
            script << "tick 2 " << std::cos(angle) << " " << std::sin(angle) << " "
                   << (i % 500 == 0 ? 1 : 0) << "\nframe 1\n";
        }
    }
    const std::string dir = std::filesystem::path(PADTRAIL_MODULE).parent_path().string();
    const std::vector<std::string> args = {(folder / "session.txt").string(), "--data",
                                           (folder / "data").string()};
    // The iterations share one data folder, so a later one starts with whatever files the earlier
    // ones left there.
    for (auto _ : state) {
        std::ostringstream out, err;
        if (padtrail_host::run(args, dir, out, err) != 0)
            state.SkipWithError(err.str().c_str());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(TenMinutesOfPlay)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
