#!/usr/bin/env bash
# scripts/memcheck.sh and scripts/live-leakcheck.sh run on their own: each
# configures the build it runs when that build is not there yet (as
# scripts/test.sh configures it) and builds what it runs. They run here from a
# scratch copy of the tree with stand-ins for cmake, valgrind and xvfb-run
# that record what they are asked, so the test takes a second and never
# touches the tree's own build folders.
#   bash tests/setup/own_builds_test.sh
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

source "$repo/tests/setup/check.sh"

tree="$scratch/tree"
scratch_tree "$tree" memcheck.sh live-leakcheck.sh
calls="$scratch/calls.txt"
mkdir -p "$scratch/bin"
# A configure writes build.ninja; a build makes programs that write what the
# scripts look for.
cat >"$scratch/bin/cmake" <<EOF
#!/usr/bin/env bash
echo "cmake \$*" >>"$calls"
if [ "\$1" != --build ]; then
  while [ "\$1" != -B ]; do shift; done
  mkdir -p "\$2" && touch "\$2/build.ninja"
  exit 0
fi
cat >"\$2/padtrail-host" <<'PROGRAM'
#!/bin/sh
mkdir -p out && echo picture >out/settings.png
PROGRAM
cat >"\$2/padtrail-live" <<'PROGRAM'
#!/bin/sh
for word in "\$@"; do
  case "\$previous" in --record | --trace | --screenshot) echo written >"\$word" ;; esac
  previous="\$word"
done
PROGRAM
chmod +x "\$2/padtrail-host" "\$2/padtrail-live"
EOF
# valgrind and xvfb-run run the program they are given, after their options.
cat >"$scratch/bin/valgrind" <<'EOF'
#!/usr/bin/env bash
while [ "${1#-}" != "$1" ]; do shift; done
exec "$@"
EOF
cat >"$scratch/bin/xvfb-run" <<'EOF'
#!/usr/bin/env bash
while [ "${1#-}" != "$1" ]; do [ "$1" = -s ] && shift; shift; done
exec "$@"
EOF
chmod +x "$scratch/bin/"*
run() { env PATH="$scratch/bin:$PATH" bash "$tree/scripts/$1" >"$scratch/$1.txt" 2>&1; }

check "scripts/memcheck.sh runs from a tree with no build" run memcheck.sh
check "it configures build/ as scripts/test.sh does" \
  grep -qx "cmake -S $tree -B $tree/build --preset ci" "$calls"
check "... and builds padtrail-host and the module" \
  grep -qx "cmake --build $tree/build -j $(nproc) --target padtrail-host Padtrail" "$calls"
check "scripts/live-leakcheck.sh runs from a tree with no sanitizer build" run live-leakcheck.sh
check "it configures build-sanitize/ as scripts/test.sh does" \
  grep -qx "cmake -S $tree -B $tree/build-sanitize --preset ci-sanitize" "$calls"
check "... and builds padtrail-live and the module" \
  grep -qx "cmake --build $tree/build-sanitize -j $(nproc) --target padtrail-live Padtrail" "$calls"
: >"$calls"
run memcheck.sh && run live-leakcheck.sh
check "a build that is there is built again, not configured again" \
  eval '[ "$(grep -c -- " -S " "$calls")" = 0 ] && [ "$(grep -c -- "--build" "$calls")" = 2 ]'

if [ "$failures" -ne 0 ]; then
  echo "own builds: $failures check(s) failed" >&2
  exit 1
fi
echo "own builds: every check passed"
