#!/usr/bin/env bash
# The Windows build: Padtrail.dll, padtrail-host.exe, padtrail-live.exe and
# the tests, cross-built with MinGW-w64 and run under Wine in Xvfb. Then the
# same session through the Linux and the Windows runner must give the same
# canvas trace, log and pictures, and a cfg file written on either system must
# read back on the other.
# Expects the Linux build in build/ for the comparison.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"
# Windows programs draw through Wine's X11 driver: one Xvfb for the whole run.
if [ -z "${PADTRAIL_WINDOWS_DISPLAY:-}" ]; then
  bash scripts/install-deps.sh xvfb xauth
  PADTRAIL_WINDOWS_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" "$@"
fi
bash scripts/windows-deps.sh build-windows/windows-deps

cmake --preset windows >/dev/null
cmake --build build-windows -j "$(nproc)"

# Wine wants a prefix of its own user; creating it takes a few seconds, once.
export WINEDEBUG=-all WINEPREFIX="$repo/build-windows/wineprefix"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1 </dev/null
fi
# Wine's helper processes would inherit ctest's output pipe and hold every
# test program open for seconds: a server that stays, started beforehand (once
# the one wineboot left has gone).
wineserver -k 2>/dev/null || true
wineserver -w
wineserver -p
trap 'wineserver -k || true' EXIT
wine cmd /c exit >/dev/null 2>&1
# The cross-compiling emulator (wine) runs each test program.
ctest --test-dir build-windows --output-on-failure -j "$(nproc)"

# padtrail-live.exe is a window program (no console opens beside its window;
# live_units_test checks its subsystem), and what it prints still reaches
# whoever started it: here, pipes.
printed="$(wine build-windows/padtrail-live.exe --version)"
refused="$(wine build-windows/padtrail-live.exe --size 1 2>&1 >/dev/null)" && status=0 || status=$?
if [[ "$printed" != "padtrail-live "* || "$status" != 2 ||
  "$refused" != "padtrail-live: --size takes "* ]]; then
  echo "padtrail-live.exe printed \"$printed\" and, exit $status, \"$refused\"" >&2
  exit 1
fi

bash scripts/windows-crosscheck.sh
