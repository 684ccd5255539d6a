#!/usr/bin/env bash
# Builds everything and runs the tests twice: a plain build, then one with
# AddressSanitizer and UndefinedBehaviorSanitizer, where any report fails.
# Then the robustness gates: a full demo session under valgrind's memcheck,
# a whole padtrail-live session with leak checks on, the flags of both forms
# of the fuzz build, and each fuzz target for a short bounded time. Then the
# Windows build's tests under Wine and the crosscheck between the two systems.
# Last, the release packages, installed and run away from the build trees.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

# Sources must be formatted as .clang-format says.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

jobs=$(nproc)
# The main command's own build (one source per library) must keep building.
cmake --preset demo >/dev/null
cmake --build --preset demo -j "$jobs"
cmake --preset ci
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs"

# Any sanitizer's report fails the test (the preset's environment).
cmake --preset ci-sanitize
cmake --build --preset ci-sanitize -j "$jobs"
ctest --preset ci-sanitize -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The gates beyond the test programs, each counted as it passes: `gate N
# WHAT COMMAND...` runs the command, and counts N checks named WHAT.
gates=0
passed=()
gate() {
  local count="$1" what="$2"
  shift 2
  "$@"
  gates=$((gates + count))
  passed+=("$what")
}
gate 1 "the promise map's tests" python3 tests/setup/promises_check.py >/dev/null
gate 1 "the mutation tool's own check" \
  python3 -m unittest discover -s scripts/mutation -p 'test_*.py' --quiet
gate 1 "the live leak check" bash scripts/live-leakcheck.sh
gate 1 "memcheck" bash scripts/memcheck.sh
# Both run on their own too, building what they run.
gate 1 "the two run on their own" bash tests/setup/own_builds_test.sh >/dev/null
# Both forms of the fuzz build, configured only; then the sanitized one, fuzzing.
gate 1 "both fuzz builds' flags" bash tests/setup/fuzz_builds_test.sh >/dev/null
gate 3 "three fuzz targets" bash scripts/fuzz.sh
# The Windows libraries' cache as a fresh machine meets it, whatever this one has.
gate 1 "the Windows libraries' cache on a fresh machine" \
  bash tests/setup/windows_deps_test.sh >/dev/null
# The Windows build's tests under Wine, then the crosscheck between the systems.
gate 1 "the Linux/Windows crosscheck" bash scripts/test-windows.sh
# The module alone against the host's SDK as a folder, on each system.
gate 1 "the module built against an SDK folder" bash tests/setup/given_sdk_test.sh linux >/dev/null
gate 1 "the DLL built against an SDK folder, under Wine" \
  xvfb-run -a -s "-screen 0 1600x1000x24" env WINEDEBUG=-all \
  WINEPREFIX="$PWD/build-windows/wineprefix" bash tests/setup/given_sdk_test.sh windows >/dev/null
bash scripts/package.sh
gate 1 "the installs" bash tests/setup/install_test.sh padtrail-out/packages

# set -e stopped at the first failure; here everything passed.
tests=$(ctest --test-dir build -N | sed -n 's/^Total Tests: *//p')
windows=$(ctest --test-dir build-windows -N | sed -n 's/^Total Tests: *//p')
summary="$(printf ', %s' "${passed[@]}")"
echo "checks: $((2 * tests + windows + gates)) passed, 0 failed (${tests} test files in two" \
  "Linux builds, ${windows} under Wine${summary})"
