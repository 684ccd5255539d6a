#!/usr/bin/env bash
# The main job: builds the plugin and padtrail-host, then runs the built-in
# demo, which writes pictures of the trail and of the settings page into
# padtrail-out/ in the current folder.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
bash "$repo/scripts/install-deps.sh"
cmake -S "$repo" -B "$repo/build" -G Ninja
cmake --build "$repo/build" -j "$(nproc)" --target padtrail-host
"$repo/build/padtrail-host" "$@"
