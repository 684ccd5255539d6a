#!/usr/bin/env bash
# The two forms of the fuzz build, configured but not built: with ASan +
# UBSan (the `fuzz` preset, and scripts/fuzz.sh as it is), and without them
# (the `fuzz-plain` preset, and PADTRAIL_FUZZ_PLAIN=1, into build-fuzz-plain/).
# scripts/fuzz.sh runs here from a scratch copy of the tree with a cmake that
# configures for real but builds stand-in fuzzers, so the test takes seconds
# and never touches the tree's own build folders.
#   bash tests/setup/fuzz_builds_test.sh
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

source "$repo/tests/setup/check.sh"
# Whether a configured build's compile or link lines hold a flag (grep
# without -q reads to the end: no broken pipe under pipefail).
has_flag() { grep -E '^ *(FLAGS|LINK_FLAGS) = ' "$1/build.ninja" | grep -e "$2" >/dev/null; }
sanitized() { has_flag "$1" -fsanitize=address,undefined; }
fuzzer_coverage() { has_flag "$1" -fsanitize=fuzzer-no-link; }
plain() { ! has_flag "$1" -fsanitize=address && fuzzer_coverage "$1"; }

for preset in fuzz fuzz-plain; do
  cmake -S "$repo" --preset "$preset" -B "$scratch/preset-$preset" >/dev/null
done
check "the fuzz preset builds with ASan + UBSan and libFuzzer's coverage" \
  eval 'sanitized "$scratch/preset-fuzz" && fuzzer_coverage "$scratch/preset-fuzz"'
check "the fuzz-plain preset builds with libFuzzer's coverage and no sanitizer" \
  plain "$scratch/preset-fuzz-plain"

# The tree's sources, and a copy of the script, so that the script's own
# folder names land in the scratch folder.
tree="$scratch/tree"
scratch_tree "$tree" fuzz.sh
mkdir -p "$scratch/bin"
real_cmake="$(command -v cmake)"
cat >"$scratch/bin/cmake" <<EOF
#!/usr/bin/env bash
# Configures for real; a build makes fuzzers that run no input.
if [ "\$1" != --build ]; then exec "$real_cmake" "\$@"; fi
mkdir -p "\$2/fuzz"
for target in plugin_session console script; do
  printf '#!/bin/sh\necho "stat::number_of_executed_units: 7" >&2\n' >"\$2/fuzz/\${target}_fuzzer"
  chmod +x "\$2/fuzz/\${target}_fuzzer"
done
EOF
chmod +x "$scratch/bin/cmake"
run_fuzz() { env PATH="$scratch/bin:$PATH" PADTRAIL_FUZZ_SECONDS=1 "$@" bash "$tree/scripts/fuzz.sh"; }

run_fuzz >"$scratch/sanitized.txt"
check "scripts/fuzz.sh builds with ASan + UBSan into build-fuzz" \
  eval 'sanitized "$tree/build-fuzz" && [ ! -e "$tree/build-fuzz-plain" ]'
run_fuzz PADTRAIL_FUZZ_PLAIN=1 >"$scratch/plain.txt"
check "PADTRAIL_FUZZ_PLAIN=1 builds without the sanitizers into build-fuzz-plain" \
  plain "$tree/build-fuzz-plain"
check "the sanitized build is left as it was" sanitized "$tree/build-fuzz"
check "each of the three targets runs in either form" \
  eval '[ "$(grep -c "clean after 7 runs" "$scratch/sanitized.txt")" = 3 ] &&
        [ "$(grep -c "clean after 7 runs" "$scratch/plain.txt")" = 3 ]'

if [ "$failures" -ne 0 ]; then
  echo "fuzz builds: $failures check(s) failed" >&2
  exit 1
fi
echo "fuzz builds: every check passed"
