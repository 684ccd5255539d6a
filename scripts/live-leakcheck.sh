#!/usr/bin/env bash
# padtrail-live as a whole program, built with AddressSanitizer and
# UndefinedBehaviorSanitizer, with leak checks on: a replayed session that
# records, traces and ends with a screenshot, in a real window under Xvfb.
# Builds what it runs in the sanitizer build, build-sanitize/ (configured as
# scripts/test.sh configures it, when it is not yet).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
if [ ! -f "$repo/build-sanitize/build.ninja" ]; then
  cmake -S "$repo" -B "$repo/build-sanitize" --preset ci-sanitize >/dev/null
fi
cmake --build "$repo/build-sanitize" -j "$(nproc)" --target padtrail-live Padtrail
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'wait 0.2\ntick 60 0.5 -0.5 0\ntick 1 0 0 1\ntick 30 -0.5 0.5 0\nconsole pdt_size 250\n' \
  >"$work/session.txt"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$repo/tests/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
xvfb-run -a -s "-screen 0 1600x1000x24" env SDL_AUDIODRIVER=dummy \
  "$repo/build-sanitize/padtrail-live" --data "$work/data" --replay "$work/session.txt" \
  --record "$work/recording.txt" --trace "$work/trace.jsonl" --fps 60 \
  --screenshot "$work/shot.png" --frames 90
test -s "$work/shot.png" && test -s "$work/recording.txt" && test -s "$work/trace.jsonl"
echo "live leak check: a whole padtrail-live session clean"
