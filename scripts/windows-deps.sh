#!/usr/bin/env bash
# What the Windows build needs beyond the Linux one: the MinGW-w64 cross
# compiler, Wine to run what it builds, and these libraries built for Windows
# from Debian's source packages of the installed releases (Debian has no MinGW
# builds of them):
#   Dear ImGui 1.86   sources only, compiled by the build itself
#   SDL2              padtrail-live's window, OpenGL, input; the settings picture
#   zlib, libpng      PNG files, for cairo
#   pixman, cairo     pictures of frames, the same code that draws them on Linux
#   libwebp           animations
#   cpp-httplib       padtrail-live's browser source (its one header)
# They are built once per set of versions, static, into a cache outside the
# clone (PADTRAIL_WINDOWS_CACHE, default ~/.cache/padtrail-windows), and DEST
# (default build-windows/windows-deps, relative to the current folder) is made
# a link to the set in use.
#   bash scripts/windows-deps.sh [DEST]
# This file is the cache's bookkeeping; scripts/windows-deps-build.sh builds a
# set. PADTRAIL_WINDOWS_BUILDER names another builder, taking the same
# arguments (the tests' stand-in, which proves this flow in seconds).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
dest="${1:-$repo/build-windows/windows-deps}"
# Made absolute before anything changes folder: a relative DEST names a place
# beside the caller, never one inside the cache.
[[ "$dest" = /* ]] || dest="$PWD/$dest"
cache="${PADTRAIL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/padtrail-windows}"
[[ "$cache" = /* ]] || cache="$PWD/$cache"
builder="${PADTRAIL_WINDOWS_BUILDER:-$repo/scripts/windows-deps-build.sh}"
bash "$repo/scripts/install-deps.sh" windows live dpkg-dev make

# The source package and version behind each installed -dev package.
binaries=(libimgui-dev libsdl2-dev zlib1g-dev libpng-dev libpixman-1-dev libcairo2-dev libwebp-dev
  libcpp-httplib-dev)
sources=()
for binary in "${binaries[@]}"; do
  sources+=("$(dpkg-query -W -f='${source:Package}=${source:Version}' "$binary")")
done
# A new recipe (these files, the toolchain file) is a new set as well.
key="$(printf '%s\n' "${sources[@]}" |
  cat - "$repo/scripts/windows-deps.sh" "$builder" "$repo/cmake/mingw-w64.cmake" |
  sha256sum | cut -c1-12)"
set_dir="$cache/mingw64-$key"

link_dest() {
  mkdir -p "$(dirname "$dest")"
  # Earlier builds unpacked the sources into DEST itself.
  if [ -d "$dest" ] && [ ! -L "$dest" ]; then rm -rf "$dest"; fi
  ln -sfn "$set_dir" "$dest.new" && mv -T "$dest.new" "$dest"
}
if [ -f "$set_dir/.complete" ]; then
  link_dest
  exit 0
fi

mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9  # another run building the same set: wait for it, then use its work
if [ -f "$set_dir/.complete" ]; then
  link_dest
  exit 0
fi
# What a killed run left behind: its sources and builds, and its set
# without .complete (no other run builds while this one holds the lock).
rm -rf "$cache"/.partial-*
for other in "$cache"/mingw64-*; do
  [ -e "$other/.complete" ] || rm -rf "$other"
done

# The set is built in place (its files name their own paths); it counts only
# once .complete is written, and a run killed before that leaves what the
# next one removes.
partial="$cache/.partial-$$"
mkdir -p "$set_dir" "$partial"
echo "windows-deps: building ${sources[*]} for Windows into $set_dir (once)"
bash "$builder" "$set_dir" "$partial" "${sources[@]}"

rm -rf "$partial"
printf '%s\n' "${sources[@]}" >"$set_dir/.complete"
echo "windows-deps: done"
link_dest
