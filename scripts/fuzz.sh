#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each from the
# committed seed corpus for a bounded time: PADTRAIL_FUZZ_SECONDS, 30 by default.
# For a longer hunt: PADTRAIL_FUZZ_SECONDS=3600 bash scripts/fuzz.sh
# PADTRAIL_FUZZ_PLAIN=1 builds them without the sanitizers (build-fuzz-plain):
# up to three times the inputs a second, but only the targets' own checks and
# crashes find a fault.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${PADTRAIL_FUZZ_SECONDS:-30}"
build="$repo/build-fuzz"
sanitizers=ON
if [ "${PADTRAIL_FUZZ_PLAIN:-0}" = 1 ]; then
  build="$repo/build-fuzz-plain"
  sanitizers=OFF
fi
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DPADTRAIL_FUZZERS=ON \
  -DPADTRAIL_FUZZ_SANITIZERS="$sanitizers" -DPADTRAIL_TESTS=OFF -DPADTRAIL_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target plugin_session_fuzzer console_fuzzer script_fuzzer

# A smaller quarantine than ASan's default 256 MB: each run allocates far less
# than that, and recycling memory sooner spares page faults (about 1.5 times
# the runs a second).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=16"
# What a fuzzer killed halfway left (a run that ends removes its own): its
# scratch file or folder, named after its process (fuzz/process_scratch.h).
for left in /dev/shm/padtrail-fuzz-* "${TMPDIR:-/tmp}"/padtrail-{fuzz,script-fuzz,console-fuzz}-*; do
  [ -e "$left" ] || continue
  pid="${left##*-}"
  pid="${pid%%.*}"
  kill -0 "$pid" 2>/dev/null || rm -rf "$left"
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for target in plugin_session console script; do
  mkdir -p "$work/$target"
  # New inputs go to the scratch folder; the committed seeds stay as they are.
  "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
    "$work/$target" "$repo/fuzz/corpus/$target" 2>"$work/$target.log" || {
    tail -n 60 "$work/$target.log"
    echo "fuzz: ${target}_fuzzer found a fault (above)"
    exit 1
  }
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$target.log" | grep -o '[0-9]*$')
  echo "fuzz: ${target}_fuzzer clean after ${runs} runs in ${seconds} s ($((runs / seconds)) a second)"
done
