#!/usr/bin/env bash
# The Windows libraries' cache as a fresh machine meets it: scripts/windows-deps.sh
# against an empty cache, called from another folder with a relative DEST, with
# a stand-in for the library builds so that the whole flow runs in seconds.
# Then the cached run, what a killed run leaves, and a build that fails.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export PADTRAIL_WINDOWS_CACHE="$scratch/cache"
export PADTRAIL_WINDOWS_BUILDER="$scratch/builder.sh"
# The stand-in records each call and installs one file into the set.
cat >"$PADTRAIL_WINDOWS_BUILDER" <<'STANDIN'
set -eu
echo "$@" >>"${PADTRAIL_WINDOWS_CACHE%/cache}/builds"
[ -d "$2" ] || { echo "no work folder" >&2; exit 1; }
[ -z "${STANDIN_FAIL:-}" ] || { echo "stand-in failed" >&2; exit 1; }
[ -z "${STANDIN_SLOW:-}" ] || sleep 1
mkdir -p "$1/lib" && touch "$1/lib/libstandin.a"
STANDIN

source "$repo/tests/setup/check.sh"
builds() { [ -f "$scratch/builds" ] && wc -l <"$scratch/builds" || echo 0; }
run() { (cd "$scratch/caller" && bash "$repo/scripts/windows-deps.sh" "$@") >"$scratch/out" 2>&1; }

mkdir -p "$scratch/caller"
run build-windows/windows-deps
link="$scratch/caller/build-windows/windows-deps"
check "a relative DEST is made beside the caller" test -L "$link"
check "the link names a complete set" test -f "$link/.complete"
check "the set holds what the builder installed" test -f "$link/lib/libstandin.a"
check "nothing is linked inside the cache" test -z "$(find "$PADTRAIL_WINDOWS_CACHE" -type l)"
check "the builder ran once" test "$(builds)" -eq 1
check "its work folder is gone" test -z "$(ls -A "$PADTRAIL_WINDOWS_CACHE" | grep partial || true)"

run build-windows/windows-deps
check "a cached set is linked without a build" test "$(builds)" -eq 1
check "and the link still names it" test -f "$link/lib/libstandin.a"

# A killed run: its work folder, and a set of its own without .complete.
set_dir="$(readlink "$link")"
mkdir -p "$PADTRAIL_WINDOWS_CACHE/.partial-99999/src" "$PADTRAIL_WINDOWS_CACHE/mingw64-killedrun/lib"
rm "$set_dir/.complete"
mkdir -p "$scratch/caller/old" && rm -f "$scratch/caller/old/deps" && mkdir "$scratch/caller/old/deps"
run old/deps
check "a killed run's work folder is removed" test ! -e "$PADTRAIL_WINDOWS_CACHE/.partial-99999"
check "a killed run's unfinished set is removed" test ! -e "$PADTRAIL_WINDOWS_CACHE/mingw64-killedrun"
check "an unfinished set is built again" test "$(builds)" -eq 2
check "a folder at DEST is replaced by the link" test -L "$scratch/caller/old/deps"

rm "$set_dir/.complete"
if STANDIN_FAIL=1 run fresh/deps; then status=0; else status=$?; fi
check "a failed build fails the run" test "$status" -ne 0
check "and says why" grep -q "stand-in failed" "$scratch/out"
check "a failed build is never marked complete" test ! -f "$set_dir/.complete"
check "nor linked" test ! -e "$scratch/caller/fresh/deps"
run fresh/deps
check "the next run builds it" test -f "$scratch/caller/fresh/deps/.complete"

# Two runs at once: the second waits for the first and uses its set.
rm "$set_dir/.complete"
before="$(builds)"
(cd "$scratch/caller" && STANDIN_SLOW=1 bash "$repo/scripts/windows-deps.sh" twin/a) >"$scratch/out.a" 2>&1 &
first=$!
sleep 0.2
(cd "$scratch/caller" && STANDIN_SLOW=1 bash "$repo/scripts/windows-deps.sh" twin/b) >"$scratch/out.b" 2>&1 &
second=$!
if wait "$first" && wait "$second"; then status=0; else status=1; fi
check "two runs at once both succeed" test "$status" -eq 0
check "and build the set once" test "$(builds)" -eq $((before + 1))
check "both link the complete set" test -f "$scratch/caller/twin/a/.complete" -a -f "$scratch/caller/twin/b/.complete"

((failures == 0)) || { cat "$scratch/out" >&2; exit 1; }
