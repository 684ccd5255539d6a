#!/usr/bin/env bash
# A full demo session of padtrail-host under valgrind's memcheck: any error or
# definite leak fails. Builds what it runs in the plain build, build/
# (configured as scripts/test.sh configures it, when it is not yet).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
if [ ! -f "$repo/build/build.ninja" ]; then
  cmake -S "$repo" -B "$repo/build" --preset ci >/dev/null
fi
cmake --build "$repo/build" -j "$(nproc)" --target padtrail-host Padtrail
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
# softpipe: Mesa's plain software rasterizer, no JIT code for valgrind to trace.
GALLIUM_DRIVER=softpipe valgrind --quiet --error-exitcode=1 --leak-check=full \
  --errors-for-leak-kinds=definite --suppressions="$repo/tests/valgrind.supp" \
  "$repo/build/padtrail-host" --png-dir out --data data --log log.txt >/dev/null
test -s out/settings.png
echo "memcheck: full demo session clean"
