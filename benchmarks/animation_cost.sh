#!/usr/bin/env bash
# What an animation costs as the session grows: padtrail-host writes the
# animation of sessions of 1, 10 and 60 minutes of game time (the stick moving
# all the time, a frame every two ticks: 60 a second), and the system's own
# accounting says the CPU seconds and the largest memory of each run. Cost
# linear in time and memory bounded show as CPU a minute that stays level and
# memory that grows no more than the same session's without the animation
# (its script's directives are held whole). Measured, never asserted.
#   bash benchmarks/animation_cost.sh [MINUTES ...]     (default 1 10 60)
# Runs the build PADTRAIL_BUILD names, else build/, else build-dev/.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
source "$repo/benchmarks/find_build.sh"
find_build padtrail-host
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
minutes=("$@")
((${#minutes[@]})) || minutes=(1 10 60)
printf '%8s %8s %10s %14s %11s %18s %9s\n' minutes frames "CPU s" "CPU s/minute" "memory MB" "without it, MB" "file MB"
for m in "${minutes[@]}"; do
  # A circle a second, drawn as it turns.
  python3 - "$m" >"$work/session.txt" <<'PY'
import math, sys
frames = int(sys.argv[1]) * 60 * 60
print("wait 0.2")
for i in range(frames):
    a = 2 * math.pi * (i % 60) / 60
    print("tick 2 %.3f %.3f 0\nframe 1" % (math.cos(a), math.sin(a)))
PY
  /usr/bin/time -f '%U %S %M' -o "$work/time" "$build/padtrail-host" "$work/session.txt" \
    --data "$work/data" --animation "$work/a.webp" >/dev/null
  read -r user sys kb <"$work/time"
  # The same session without the animation: what the script itself takes
  # (its directives grow with it), so the difference is the animation's.
  /usr/bin/time -f '%M' -o "$work/plain" "$build/padtrail-host" "$work/session.txt" \
    --data "$work/data" >/dev/null
  awk -v m="$m" -v user="$user" -v sys="$sys" -v kb="$kb" -v plain="$(cat "$work/plain")" \
    -v size="$(stat -c %s "$work/a.webp")" 'BEGIN {
      printf "%8d %8d %10.1f %14.2f %11.1f %18.1f %9.1f\n", m, m * 3600, user + sys,
        (user + sys) / m, kb / 1024, plain / 1024, size / 1048576 }'
done
