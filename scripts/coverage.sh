#!/usr/bin/env bash
# Which lines and branches of the plugin, the host and the tools no test runs:
# a build with gcc's coverage counters in build-coverage/, the whole test
# suite, then gcovr's summary per file on the terminal and a page per file in
# build-coverage/coverage/index.html. Where coverage is missing, mutants will
# survive (scripts/mutants.sh); it is cheap to look here first.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"
bash scripts/install-deps.sh
cmake -S . -B build-coverage -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPADTRAIL_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="--coverage" -DCMAKE_EXE_LINKER_FLAGS="--coverage" \
  -DCMAKE_MODULE_LINKER_FLAGS="--coverage" >/dev/null
cmake --build build-coverage -j "$(nproc)"
find build-coverage -name '*.gcda' -delete
ctest --test-dir build-coverage -j "$(nproc)" --output-on-failure >/dev/null
mkdir -p build-coverage/coverage
gcovr --root . --object-directory build-coverage --filter 'Padtrail/' --filter 'host/' \
  --filter 'tools/' --filter 'sdk/src/' --exclude-unreachable-branches \
  --exclude-throw-branches --txt --sort-percentage \
  --html-details build-coverage/coverage/index.html --print-summary
