#!/usr/bin/env bash
# Builds the plugin and padtrail-live, then opens the live window (a display is
# needed). Arguments are passed on: bash scripts/live.sh --help
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
# The build's own lines go to stderr: stdout is the program's (its --help).
bash "$repo/scripts/install-deps.sh" live >&2
cmake -S "$repo" -B "$repo/build" -G Ninja >/dev/null
cmake --build "$repo/build" -j "$(nproc)" --target padtrail-live >&2
exec "$repo/build/padtrail-live" "$@"
