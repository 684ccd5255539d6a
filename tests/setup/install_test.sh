#!/usr/bin/env bash
# The installs as users meet them, each moved away from the build trees:
# `cmake --install` into a staging prefix that is then moved, the .deb
# unpacked into a scratch root, and the Windows zip unpacked into a fresh
# folder and run under Wine. In each, padtrail-host runs the demo and
# padtrail-live takes a screenshot with no --plugin: the installed programs
# find the installed module on their own.
#   bash tests/setup/install_test.sh [PACKAGES]   (default padtrail-out/packages,
#                                                 as scripts/package.sh made them)
# Expects build/ and build-windows/ built, and the Wine prefix of
# scripts/test-windows.sh.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
packages="$(cd "${1:-padtrail-out/packages}" && pwd)"
if [ -z "${PADTRAIL_INSTALL_DISPLAY:-}" ]; then
  bash "$repo/scripts/install-deps.sh" xvfb xauth desktop-file-utils
  PADTRAIL_INSTALL_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" "$packages"
fi
export SDL_AUDIODRIVER=dummy WINEDEBUG=-all WINEPREFIX="$repo/build-windows/wineprefix"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$repo/build/CMakeCache.txt")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

source "$repo/tests/setup/check.sh"
# A PNG's width and height from its header.
png_size() { od -An -tu4 --endian=big -j16 -N8 "$1" | awk '{print $1 "x" $2}'; }
# Runs a program in a fresh folder of its own: the demo's pictures, or a
# screenshot of padtrail-live's window with the plugin's canvas calls (a
# window whose module did not load would show no view).
demo_in() {
  mkdir -p "$1" && (cd "$1" && shift && "$@" --png-dir pictures >out.txt 2>&1) &&
    [ -s "$1/pictures/live.png" ] && [ -s "$1/pictures/frozen.png" ] && [ -s "$1/pictures/demo.webp" ]
}
screenshot_in() {
  local folder="$1"
  shift
  mkdir -p "$folder" &&
    (cd "$folder" && "$@" --data data --trace trace.jsonl --screenshot shot.png --frames 5 \
      >out.txt 2>&1) &&
    [ "$(png_size "$folder/shot.png")" = 1280x720 ] &&
    grep -q '"op":"DrawLine"' "$folder/trace.jsonl" # the plugin drew in it
}
# What a tree holds, one path a line, sorted: files and links only.
contents() { (cd "$1" && find . -type f -o -type l | sed 's|^\./||' | sort); }

# The install rules: the programs in bin/, the module in lib/padtrail/, the
# texts, licences, desktop entry and icons in share/.
expected_linux="$(sort <<LIST
bin/padtrail-host
bin/padtrail-live
lib/padtrail/Padtrail.so
share/applications/padtrail-live.desktop
share/doc/padtrail/LICENSE
share/doc/padtrail/README.md
share/doc/padtrail/changelog.gz
share/doc/padtrail/copyright
share/doc/padtrail/docs/browser-source.png
share/doc/padtrail/docs/building.md
share/doc/padtrail/docs/demo-frozen.png
share/doc/padtrail/docs/demo-live.png
share/doc/padtrail/docs/demo.webp
share/doc/padtrail/docs/live-overlay.png
share/doc/padtrail/docs/live-window.png
share/doc/padtrail/docs/outputs.md
share/doc/padtrail/docs/padtrail-host.md
share/doc/padtrail/docs/padtrail-live.md
share/doc/padtrail/docs/settings-page.png
share/doc/padtrail/docs/windows.md
share/doc/padtrail/licenses/cli11.txt
share/doc/padtrail/licenses/fmt.txt
share/doc/padtrail/licenses/imgui.txt
share/doc/padtrail/licenses/stb.txt
$(for size in 16 32 48 64 128 256; do echo "share/icons/hicolor/${size}x$size/apps/padtrail-live.png"; done)
share/man/man1/padtrail-host.1.gz
share/man/man1/padtrail-live.1.gz
LIST
)"
# The uninstall the README gives: the manifest names every file written.
cmake --install "$repo/build" --prefix "$scratch/removed" >/dev/null
xargs rm <"$repo/build/install_manifest.txt"
check "removing what install_manifest.txt lists leaves no file" test -z "$(contents "$scratch/removed")"
rm -r "$scratch/removed/lib/padtrail" "$scratch/removed/share/doc/padtrail"
check "and the README's two folders are all of padtrail's it leaves" \
  test -z "$(find "$scratch/removed" -path '*padtrail*')"
cmake --install "$repo/build" --prefix "$scratch/staged/usr" >/dev/null
mv "$scratch/staged" "$scratch/moved"
root="$scratch/moved/usr"
check "cmake --install puts each file in its place" diff <(echo "$expected_linux") <(contents "$root")
# Every link of the installed README and docs leads to a file installed
# beside them (a page's own anchors aside), none into the source tree.
broken_links() {
  local page target
  for page in "$root/share/doc/padtrail/README.md" "$root"/share/doc/padtrail/docs/*.md; do
    grep -o '](\([^)#]*\)' "$page" | sed 's/^](//' | grep -v '^[a-z]*:' | while read -r target; do
      [ -z "$target" ] || [ -e "$(dirname "$page")/$target" ] || echo "$page: $target"
    done
  done
}
check "no link in the installed README and docs leads nowhere" test -z "$(broken_links)"
check "the installed padtrail-host runs the demo with no --plugin, moved" \
  demo_in "$scratch/host-run" "$root/bin/padtrail-host"
check "the installed padtrail-host names the installed module as its default" \
  grep -q "default: $root/lib/padtrail/Padtrail.so" <("$root/bin/padtrail-host" --help)
check "the installed padtrail-host says the project's version" \
  test "$("$root/bin/padtrail-host" --version)" = "padtrail-host $version"
check "the installed padtrail-live takes a screenshot with no --plugin" \
  screenshot_in "$scratch/live-run" "$root/bin/padtrail-live"
check "the installed padtrail-live says the project's version" \
  test "$("$root/bin/padtrail-live" --version)" = "padtrail-live $version"
check "the desktop entry is valid" desktop-file-validate "$root/share/applications/padtrail-live.desktop"
entry_starts_with_icon() {
  grep -qx "Exec=padtrail-live" "$1" && grep -qx "Icon=padtrail-live" "$1" &&
    grep -qx "Categories=Game;" "$1"
}
check "the desktop entry starts padtrail-live with its icon, in the Games menu" \
  entry_starts_with_icon "$root/share/applications/padtrail-live.desktop"
icons_sized() {
  for size in 16 32 48 64 128 256; do
    [ "$(png_size "$root/share/icons/hicolor/${size}x$size/apps/padtrail-live.png")" = "${size}x$size" ] ||
      return 1
  done
}
check "each icon is a picture of its size" icons_sized

deb="$packages/padtrail_${version}_amd64.deb"
check "the .deb is named for the version" test -f "$deb"
check "the .deb holds what the install holds, under /usr" \
  diff <(echo "$expected_linux" | sed 's|^|usr/|') \
  <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\.\//, "", $6); print $6}' | sort)
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libc6 libstdc++6 libfmt9 libcairo2 libwebp7 libosmesa6 libsdl2-2.0-0; do
  check "the .deb depends on $library" grep -q "\b$library (" <<<"$depends"
done
check "the .deb's version is the project's" test "$(dpkg-deb -f "$deb" Version)" = "$version"
# Debian's own checker: no error and no warning (root is told it need not be).
check "lintian accepts the .deb" lintian --fail-on error,warning "$deb"
# (Whole texts read into variables: a grep that stops early under pipefail
# would fail the pipe.)
man_pages_made() {
  local host live
  host="$(zcat "$root/share/man/man1/padtrail-host.1.gz")"
  live="$(zcat "$root/share/man/man1/padtrail-live.1.gz")"
  [[ "$host" == *'\-\-screen'* && "$live" == *'\-\-overlay'* ]]
}
check "each program has its manual page, made from its --help" man_pages_made
man_pages_name_no_build_path() {
  local pages
  pages="$(zcat "$root"/share/man/man1/*.gz)"
  pages="${pages//\\/}" # troff's escapes, as in \-
  [[ "$pages" != *"$repo"* && "$pages" != *"$HOME/"* ]]
}
check "a manual page names no path of the machine that built it" man_pages_name_no_build_path
readme_links_installed() {
  local linked
  for linked in $(grep -o 'docs/[a-z-]*\.\(png\|webp\|md\)' "$root/share/doc/padtrail/README.md"); do
    [ -f "$root/share/doc/padtrail/$linked" ] || return 1
  done
}
check "the installed README's pages and pictures are installed with it" readme_links_installed
changelog_of_this_version() {
  local changelog
  changelog="$(zcat "$root/share/doc/padtrail/changelog.gz")"
  [[ "$changelog" == "padtrail ($version) "* ]]
}
check "the changelog is a Debian changelog of this version" changelog_of_this_version

dpkg-deb -x "$deb" "$scratch/deb-root"
check "the unpacked .deb's padtrail-host runs the demo with no --plugin" \
  demo_in "$scratch/deb-run" "$scratch/deb-root/usr/bin/padtrail-host"

zip="$packages/padtrail-$version-windows-x64.zip"
check "the zip is named for the version" test -f "$zip"
mkdir "$scratch/unzipped"
(cd "$scratch/unzipped" && cmake -E tar xf "$zip")
folder="$scratch/unzipped/padtrail-$version-windows-x64"
expected_windows="$(sort <<LIST
LICENSE.txt
Padtrail.dll
README.md
docs/browser-source.png
docs/building.md
docs/demo-frozen.png
docs/demo-live.png
docs/demo.webp
docs/live-overlay.png
docs/live-window.png
docs/outputs.md
docs/padtrail-host.md
docs/padtrail-live.md
docs/settings-page.png
docs/windows.md
licenses/cairo.txt
licenses/cli11.txt
licenses/fmt.txt
licenses/imgui.txt
licenses/libpng.txt
licenses/libwebp.txt
licenses/pixman.txt
licenses/sdl2.txt
licenses/stb.txt
licenses/zlib.txt
padtrail-host.exe
padtrail-live.exe
LIST
)"
check "the zip unpacks into one folder of the programs, the DLL and the texts" \
  diff <(echo "$expected_windows") <(contents "$folder")
# Static: what the programs and the DLL import is Windows' own, in Wine's
# system folder, so the folder runs on any Windows without a runtime.
imports_only_windows_dlls() {
  local dll
  for dll in $(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\tDLL Name: //p'); do
    # Wine's system DLLs have lower-case names.
    [ -f "$WINEPREFIX/drive_c/windows/system32/${dll,,}" ] || {
      echo "$1 imports $dll" >&2
      return 1
    }
  done
}
for program in padtrail-host.exe padtrail-live.exe Padtrail.dll; do
  check "$program imports only Windows' own DLLs" imports_only_windows_dlls "$folder/$program"
done
check "the unzipped padtrail-host.exe runs the demo with no --plugin" \
  demo_in "$scratch/zip-host-run" wine "$folder/padtrail-host.exe"
check "the unzipped padtrail-live.exe takes a screenshot with no --plugin" \
  screenshot_in "$scratch/zip-live-run" wine "$folder/padtrail-live.exe"
check "the unzipped programs say the project's version" \
  test "$(wine "$folder/padtrail-host.exe" --version | tr -d '\r')" = "padtrail-host $version"

# Kept for a look when asked: PADTRAIL_INSTALL_SHOTS=DIR.
if [ -n "${PADTRAIL_INSTALL_SHOTS:-}" ]; then
  mkdir -p "$PADTRAIL_INSTALL_SHOTS"
  cp "$scratch/live-run/shot.png" "$PADTRAIL_INSTALL_SHOTS/installed-live.png"
  cp "$scratch/zip-live-run/shot.png" "$PADTRAIL_INSTALL_SHOTS/unzipped-live.png"
  cp "$scratch/zip-host-run/pictures/frozen.png" "$PADTRAIL_INSTALL_SHOTS/unzipped-host-frozen.png"
fi
if ((failures)); then
  echo "install_test: $failures failed" >&2
  exit 1
fi
echo "install_test: all passed"
