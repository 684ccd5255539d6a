#!/usr/bin/env bash
# What padtrail-live costs next to a bare Dear ImGui window: Dear ImGui's own
# SDL2 + OpenGL3 example (from libimgui-dev's documentation, its demo window
# closed, paced to 60 frames a second as padtrail-live paces itself) and
# padtrail-live, at 1280x720 under one Xvfb with Mesa's software OpenGL: the
# CPU seconds each uses over the same time in its steady state, in paired
# rounds, with padtrail-live's stick moving and at rest, and as the overlay
# (the default view's 224x224 window) with the stick moving against the same
# example in a window of the overlay's size: how fast the software renderer
# fills pixels then weighs alike on both. Measured, never asserted.
#   bash benchmarks/live_cost.sh [SECONDS] [ROUNDS] [WARM_UP]
#   (default 15 s, 5 rounds, 3 s; LP_NUM_THREADS sets Mesa's threads, default 2)
# Runs the build PADTRAIL_BUILD names, else build/, else build-dev/.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
source "$repo/benchmarks/find_build.sh"
find_build padtrail-live
seconds="${1:-15}"
runs="${2:-5}"
warm_up="${3:-3}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
example=/usr/share/doc/libimgui-dev/examples

# The example as it comes, with its demo window closed and a pace of 60
# frames a second (Xvfb has no vsync, so it would spin): each swap waits for
# the next frame's time.
sed 's/bool show_demo_window = true;/bool show_demo_window = false;/' \
  "$example/example_sdl_opengl3/main.cpp" >"$work/main.cpp"
cat >"$work/pace.h" <<'PACE'
#include <SDL.h>
#include <chrono>
#include <thread>
inline void paced_swap(SDL_Window* window) {
    using Clock = std::chrono::steady_clock;
    static Clock::time_point next = Clock::now();
    SDL_GL_SwapWindow(window);
    next += std::chrono::microseconds(16667);
    if (next < Clock::now())
        next = Clock::now();
    std::this_thread::sleep_until(next);
}
#define SDL_GL_SwapWindow paced_swap
PACE
sed 's/SDL_WINDOWPOS_CENTERED, 1280, 720,/SDL_WINDOWPOS_CENTERED, 224, 224,/' "$work/main.cpp" \
  >"$work/main-224.cpp"
for size in "" -224; do
  g++ -O2 -std=c++17 -include "$work/pace.h" -I/usr/include/imgui -I/usr/include/imgui/backends \
    $(sdl2-config --cflags) "$work/main$size.cpp" "$example/backends/imgui_impl_sdl.cpp" \
    "$example/backends/imgui_impl_opengl3.cpp" -o "$work/example$size" -limgui -lstb \
    $(sdl2-config --libs) -lGL -ldl -w
done

# Two full turns of the stick a second, for the whole run, no jump: the live
# trail changes every frame.
python3 - "$seconds" "$warm_up" >"$work/moving.txt" <<'MOVE'
import math, sys
ticks = int((float(sys.argv[1]) + float(sys.argv[2])) * 120) + 240
for i in range(ticks):
    a = 2 * math.pi * 2 * i / 120
    print("tick 1 {:.4f} {:.4f} 0".format(0.8 * math.cos(a), 0.8 * math.sin(a)))
MOVE

# Paired rounds: each round runs every configuration once, in an order that
# turns round from one round to the next, so a change in the machine's load
# falls on all of them alike, and each round's ratio is taken against that
# round's example. Each run is measured in its steady state: the CPU time its
# threads used (from /proc) between WARM_UP seconds after its start and
# SECONDS later, so start-up (loading, compiling shaders) is not counted.
cat >"$work/rounds.py" <<'ROUNDS'
import os, signal, statistics, subprocess, sys, time
seconds, warm_up, runs = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
configurations, against = [], {}
with open(sys.argv[4]) as table:
    for line in table:
        label, reference, command = line.rstrip("\n").split("\t")
        configurations.append((label, command.split(" ")))
        if reference:
            against[label] = reference
tick = os.sysconf("SC_CLK_TCK")

def cpu(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / tick  # utime, stime: every thread

def steady(command):
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(warm_up)
    start = cpu(process.pid)
    time.sleep(seconds)
    used = cpu(process.pid) - start
    process.send_signal(signal.SIGTERM)
    process.wait()
    return used

values = {label: [] for label, _ in configurations}
ratios = {label: [] for label in against}
for round_number in range(runs):
    turn = round_number % len(configurations)
    order = configurations[turn:] + configurations[:turn]
    this_round = {label: steady(command) for label, command in order}
    for label, used in this_round.items():
        values[label].append(used)
        if label in ratios:
            ratios[label].append(used / this_round[against[label]])
print(f"CPU seconds over {seconds:g} s of steady state ({warm_up:g} s after each start), "
      f"median of {runs} paired rounds:")
for label, _ in configurations:
    line = f"{label:34} {statistics.median(values[label]):6.2f} s"
    if label in ratios:
        line += f"   {statistics.median(ratios[label]):.2f} times {against[label]}"
        line += "   (rounds: " + " ".join(f"{r:.2f}" for r in ratios[label]) + ")"
    print(line)
ROUNDS

export SDL_AUDIODRIVER=dummy
# Mesa's software renderer starts a thread a core unless told: with them, the
# figures follow the machine's core count more than the program. A fixed
# count makes one machine's figures comparable with another's.
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
# The example keeps its windows in imgui.ini in the current folder: the scratch
# folder's, never the caller's.
cd "$work"
live="$build/padtrail-live --data $work/data --size 1280x720 --fps 60"
# A data folder of its own: the overlay is kept there for the next start.
overlay="$build/padtrail-live --data $work/overlay-data --fps 60 --overlay"
# Each line: its label, the label it is measured against, its command.
bare="the example" small="the example at 224x224"
{
  printf '%s\t%s\t%s\n' "$bare" "" "$work/example"
  printf '%s\t%s\t%s\n' "$small" "" "$work/example-224"
  printf '%s\t%s\t%s\n' "padtrail-live, stick moving" "$bare" "$live --replay $work/moving.txt"
  printf '%s\t%s\t%s\n' "padtrail-live, at rest" "$bare" "$live"
  printf '%s\t%s\t%s\n' "padtrail-live overlay, moving" "$small" "$overlay --replay $work/moving.txt"
} >"$work/configurations.tsv"
echo "1280x720 at 60 frames a second, Mesa's renderer on $LP_NUM_THREADS threads"
xvfb-run -a -s "-screen 0 1600x1000x24" \
  python3 "$work/rounds.py" "$seconds" "$warm_up" "$runs" "$work/configurations.tsv"
