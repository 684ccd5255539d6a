// The plugin's hot paths and settings work, measured in-process.
//
//   RecordInput      one recorded sample at a history of 12, 22 and 600
//   CopyFloor        the floor beside it: moving the same records once
//   Render           one frame, live or frozen, on a canvas that records nothing
//   LerpColor, PackColor, CfgWrite, HistoryLengthChange
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "canvas_recorder.h"
#include "in_process_plugin.h"

namespace {

// History length in seconds for a capacity of 12, 22 or 600 samples.
const char* LengthFor(int capacity) {
    switch (capacity) {
    case 12:
        return "0.1";
    case 22:
        return "0.186";
    default:
        return "5";
    }
}

void RecordInput(benchmark::State& state) {
    InProcessPlugin run;
    run.Set("pdt_history_length", LengthFor(static_cast<int>(state.range(0))));
    const bool jumps = state.range(1) != 0;
    Padtrail& p = *run.plugin;
    // Alternating press and release: every other sample is a jump edge and
    // takes the snapshot.
    const ControllerInput samples[2] = {Sample(1, jumps), Sample(2, false)};
    int i = 0;
    for (auto _ : state) {
        p.RecordInput(samples[i ^= 1]);
        benchmark::DoNotOptimize(p.history.data());
    }
    state.counters["capacity"] = p.historyCapacity;
}
BENCHMARK(RecordInput)->ArgNames({"capacity", "jump"})->ArgsProduct({{12, 22, 600}, {0, 1}});

// The least a sample can cost with a shifting history: moving the records once.
void CopyFloor(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<ControllerInput> from(count, Sample(3)), to(count);
    for (auto _ : state) {
        std::memmove(to.data(), from.data(), count * sizeof(ControllerInput));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(CopyFloor)->ArgName("records")->Arg(12)->Arg(22)->Arg(600);

void Render(benchmark::State& state) {
    InProcessPlugin run;
    run.Set("pdt_history_length", LengthFor(static_cast<int>(state.range(0))));
    run.Set("pdt_history_duration", "20");  // still frozen after 600 more samples
    Padtrail& p = *run.plugin;
    for (int i = 0; i < 2 * p.historyCapacity; ++i)
        p.RecordInput(Sample(i * 13));
    if (state.range(1)) {  // frozen: a jump, then a full post-jump chain
        p.RecordInput(Sample(5, true));
        for (int i = 0; i < p.historyCapacity; ++i)
            p.RecordInput(Sample(i * 17));
    }
    host::NullCanvas canvas;
    for (auto _ : state)
        p.Render(CanvasWrapper(&canvas));
    state.counters["frozen"] = p.freezeTicksLeft > 0;
}
BENCHMARK(Render)->ArgNames({"capacity", "frozen"})->ArgsProduct({{22, 600}, {0, 1}});

void LerpColorBench(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LerpColor(0xFFFFFFFF, 0xFFFFFF11, i, 22));
        i = (i + 1) % 22;
    }
}
BENCHMARK(LerpColorBench)->Name("LerpColor");

void PackColorBench(benchmark::State& state) {
    LinearColor color{252.5f, 252.498505f, 252.497467f, 255.0f};
    for (auto _ : state) {
        benchmark::DoNotOptimize(color);
        benchmark::DoNotOptimize(PackColor(color));
    }
}
BENCHMARK(PackColorBench)->Name("PackColor");

// One whole rewrite of the 22-line cfg file, atomic replace included.
void CfgWrite(benchmark::State& state) {
    InProcessPlugin run;
    for (auto _ : state)
        run.plugin->persistentStorage->WritePersistentStorage();
}
BENCHMARK(CfgWrite)->UseRealTime();

// One change of pdt_history_length at 600 samples: the handlers, the list
// resize and the cfg rewrite it causes.
void HistoryLengthChange(benchmark::State& state) {
    InProcessPlugin run;
    run.Set("pdt_history_length", "5");
    bool flip = false;
    for (auto _ : state)
        run.Set("pdt_history_length", (flip = !flip) ? "4.995" : "5");
}
BENCHMARK(HistoryLengthChange)->UseRealTime();

}  // namespace
