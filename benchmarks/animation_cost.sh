#!/usr/bin/env bash
# What an animation costs as the session grows: padtrail-host writes the
# animation of sessions of 1, 10 and 60 minutes of game time (the stick moving
# all the time, a frame every two ticks: 60 a second), and the system's own
# accounting says the CPU seconds and the largest memory of each run. Cost
# linear in time and memory bounded show as CPU a minute that stays level and
# memory that does not grow. Measured, never asserted.
#   bash benchmarks/animation_cost.sh [MINUTES ...]     (default 1 10 60)
# Expects the plain build in build/.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
minutes=("$@")
((${#minutes[@]})) || minutes=(1 10 60)
printf '%8s %8s %12s %14s %12s %12s\n' minutes frames "CPU s" "CPU s/minute" "memory MB" "file MB"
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
  /usr/bin/time -f '%U %S %M' -o "$work/time" "$repo/build/padtrail-host" "$work/session.txt" \
    --data "$work/data" --animation "$work/a.webp" >/dev/null
  read -r user sys kb <"$work/time"
  awk -v m="$m" -v cpu="$user + $sys" -v user="$user" -v sys="$sys" -v kb="$kb" \
    -v size="$(stat -c %s "$work/a.webp")" 'BEGIN {
      printf "%8d %8d %12.1f %14.2f %12.1f %12.1f\n", m, m * 3600, user + sys,
        (user + sys) / m, kb / 1024, size / 1048576 }'
done
