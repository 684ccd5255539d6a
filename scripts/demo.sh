#!/usr/bin/env bash
# The main job: installs what the demo needs (and nothing more), builds the
# plugin and padtrail-host, then runs the built-in demo, which writes pictures
# of the trail and of the settings page into padtrail-out/ in the current
# folder. Arguments go to padtrail-host.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
bash "$repo/scripts/install-deps.sh" demo
# The quickest build to a first picture: each library one source (a unity
# build), light optimisation, no debug information.
(cd "$repo" && cmake --preset demo >/dev/null)
cmake --build "$repo/build-demo" -j "$(nproc)" --target padtrail-host
"$repo/build-demo/padtrail-host" "$@"
