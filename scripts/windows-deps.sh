#!/usr/bin/env bash
# What the Windows build needs beyond the Linux one: the MinGW-w64 cross
# compiler, Wine to run what it builds, and Dear ImGui 1.86's sources from
# Debian's source package (the release of libimgui-dev's headers), unpacked
# into DEST (default build-windows/windows-deps). Does nothing that is done.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
dest="${1:-$repo/build-windows/windows-deps}"
bash "$repo/scripts/install-deps.sh" windows

if [ ! -f "$dest/imgui/imgui.cpp" ]; then
  # Source packages come from the same place as the binary ones: the first
  # stanza of the system's own list, as deb-src, in a file of its own.
  src_list=/etc/apt/sources.list.d/padtrail-deb-src.sources
  if [ ! -f "$src_list" ]; then
    awk 'BEGIN { RS = ""; ORS = "\n\n" } NR == 1 { sub(/Types: deb/, "Types: deb-src"); print }' \
      /etc/apt/sources.list.d/debian.sources > "$src_list"
    apt-get update -qq
  fi
  # The source version of the installed headers (a binary rebuild adds "+bN").
  version="$(dpkg-query -W -f='${Version}' libimgui-dev)"
  version="${version%+b[0-9]*}"
  work="$(mktemp -d)"
  chmod 755 "$work"  # apt fetches as its own user
  (cd "$work" && apt-get source --download-only -qq "imgui=$version")
  mkdir -p "$dest/imgui"
  tar -xf "$work"/imgui_*.orig.tar.* -C "$dest/imgui" --strip-components=1
  rm -rf "$work"
fi
