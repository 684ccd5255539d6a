#!/usr/bin/env bash
# The module alone, built against an SDK folder as the host's SDK comes
# (include/, lib/pluginsdk): sdk/ laid out so by its install component, then a
# build with -DPADTRAIL_SDK_DIR that makes the module and nothing else, whose
# module draws what the project's own does.
#   bash tests/setup/given_sdk_test.sh linux      against build/
#   bash tests/setup/given_sdk_test.sh windows    against build-windows/, under Wine
#                                                 (as scripts/test-windows.sh sets it up)
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
system="${1:?linux or windows}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
source "$repo/tests/setup/check.sh"

jobs=$(nproc)
case "$system" in
linux)
  tree="$repo/build" module=Padtrail.so host=("$repo/build/padtrail-host")
  toolchain=()
  ;;
windows)
  tree="$repo/build-windows" module=Padtrail.dll host=(wine "$repo/build-windows/padtrail-host.exe")
  toolchain=(-DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64.cmake"
    -DPADTRAIL_WINDOWS_DEPS="$repo/build-windows/windows-deps")
  ;;
*) echo "usage: given_sdk_test.sh linux|windows" >&2 && exit 2 ;;
esac

cmake --build "$tree" -j "$jobs" --target pluginsdk_archive >/dev/null
cmake --install "$tree" --component sdk --prefix "$scratch/sdk" >/dev/null
sdk_laid_out() {
  [ -f "$scratch/sdk/include/bakkesmod/plugin/bakkesmodplugin.h" ] &&
    [ -f "$scratch/sdk/lib/libpluginsdk.a" ] && [ ! -e "$scratch/sdk/src" ]
}
check "sdk/ lays out as the host's SDK comes: include/ and lib/pluginsdk" sdk_laid_out

cmake -S "$repo" -B "$scratch/alone" -G Ninja -DPADTRAIL_SDK_DIR="$scratch/sdk" \
  -DPADTRAIL_WERROR=ON "${toolchain[@]}" >"$scratch/configure.txt"
cmake --build "$scratch/alone" -j "$jobs" >/dev/null
module_alone() {
  [ -f "$scratch/alone/$module" ] &&
    [ -z "$(find "$scratch/alone" -maxdepth 2 -name 'padtrail-*' -type f)" ] &&
    ! grep -q pluginsdk_base "$scratch/alone/build.ninja"
}
check "-DPADTRAIL_SDK_DIR builds the module and nothing else, linking the SDK's library" module_alone
pedantic() { grep -q -- "-pedantic-errors" "$scratch/alone/build.ninja"; }
check "the plugin's sources build with -pedantic-errors" pedantic

# The same frames from either module.
printf 'wait 0.2\ntick 30 -0.7 -0.7 0\ntick 1 -0.7 -0.7 1\ntick 20 0.5 0 0\nframe 1\n' >"$scratch/session.txt"
draw() {
  mkdir -p "$scratch/$2" &&
    (cd "$scratch" && "${host[@]}" session.txt --plugin "$1" --data "$2/data" \
      --png-dir "$2" >/dev/null 2>&1)
}
same_frames() {
  draw "$tree/$module" own && draw "$scratch/alone/$module" alone &&
    cmp -s "$scratch/own/frame-000000.png" "$scratch/alone/frame-000000.png"
}
check "the module built against the SDK folder draws what the project's does" same_frames
sdk_missing() {
  ! cmake -S "$repo" -B "$scratch/none" -DPADTRAIL_SDK_DIR="$scratch/nowhere" "${toolchain[@]}" \
    >/dev/null 2>"$scratch/none.txt" && grep -q "PADTRAIL_SDK_DIR: no SDK in" "$scratch/none.txt"
}
check "a folder with no SDK is said at configure" sdk_missing

if [ "$failures" -ne 0 ]; then
  echo "given SDK ($system): $failures check(s) failed" >&2
  exit 1
fi
echo "given SDK ($system): every check passed"
