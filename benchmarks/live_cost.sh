#!/usr/bin/env bash
# What padtrail-live costs next to a bare Dear ImGui window: Dear ImGui's own
# SDL2 + OpenGL3 example (from libimgui-dev's documentation, its demo window
# closed, paced to 60 frames a second as padtrail-live paces itself) and
# padtrail-live, at 1280x720 under one Xvfb with Mesa's software OpenGL: the
# CPU seconds each uses over the same time, the median of several runs, with
# padtrail-live's stick moving and at rest, and as the overlay (the default
# view's 224x224 window) with the stick moving. Measured, never asserted.
#   bash benchmarks/live_cost.sh [SECONDS] [RUNS]     (default 15 s, 3 runs)
# Runs the build PADTRAIL_BUILD names, else build/, else build-dev/.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
source "$repo/benchmarks/find_build.sh"
find_build padtrail-live
seconds="${1:-15}"
runs="${2:-3}"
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
g++ -O2 -std=c++17 -include "$work/pace.h" -I/usr/include/imgui -I/usr/include/imgui/backends \
  $(sdl2-config --cflags) "$work/main.cpp" "$example/backends/imgui_impl_sdl.cpp" \
  "$example/backends/imgui_impl_opengl3.cpp" -o "$work/example" -limgui -lstb \
  $(sdl2-config --libs) -lGL -ldl -w

# Two full turns of the stick a second, for the whole run, no jump: the live
# trail changes every frame.
python3 - "$seconds" >"$work/moving.txt" <<'MOVE'
import math, sys
ticks = int(float(sys.argv[1]) * 120) + 240
for i in range(ticks):
    a = 2 * math.pi * 2 * i / 120
    print("tick 1 {:.4f} {:.4f} 0".format(0.8 * math.cos(a), 0.8 * math.sin(a)))
MOVE

# CPU seconds (user and system, threads and children included) of one run.
cpu_seconds() {
  python3 - "$seconds" "$@" <<'RUN'
import resource, signal, subprocess, sys, time
seconds, command = float(sys.argv[1]), sys.argv[2:]
process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(seconds)
process.send_signal(signal.SIGTERM)
process.wait()
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
print("{:.2f}".format(usage.ru_utime + usage.ru_stime))
RUN
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

measure() {
  local label="$1"
  shift
  local values=()
  for ((i = 0; i < runs; i++)); do
    values+=("$(cpu_seconds "$@")")
  done
  local m
  m="$(median "${values[@]}")"
  echo "$m" >"$work/$label"
  printf '%-34s %6s s   (runs: %s)\n' "$label" "$m" "${values[*]}"
}

export SDL_AUDIODRIVER=dummy
# The example keeps its windows in imgui.ini in the current folder: the scratch
# folder's, never the caller's.
cd "$work"
live=("$build/padtrail-live" --data "$work/data" --size 1280x720 --fps 60)
# A data folder of its own: the overlay is kept there for the next start.
overlay=("$build/padtrail-live" --data "$work/overlay-data" --fps 60 --overlay)
echo "CPU seconds over ${seconds} s at 60 frames a second, 1280x720, median of ${runs}:"
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c "$(declare -f cpu_seconds median measure)
  seconds=$seconds runs=$runs work=$work
  measure 'Dear ImGui example_sdl_opengl3' $work/example
  measure 'padtrail-live, stick moving' ${live[*]} --replay $work/moving.txt
  measure 'padtrail-live, at rest' ${live[*]}
  measure 'padtrail-live overlay, moving' ${overlay[*]} --replay $work/moving.txt"
bare="$(cat "$work/Dear ImGui example_sdl_opengl3")"
for label in 'padtrail-live, stick moving' 'padtrail-live, at rest' 'padtrail-live overlay, moving'; do
  awk -v l="$label" -v a="$(cat "$work/$label")" -v b="$bare" \
    'BEGIN { printf "%-34s %.2f times the bare example\n", l, a / b }'
done
