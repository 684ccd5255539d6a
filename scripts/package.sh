#!/usr/bin/env bash
# The release packages, made by CPack from the install rules into
# padtrail-out/packages/ in the current folder:
#   padtrail_VERSION_amd64.deb             Debian 12, from the Linux build (build/)
#   padtrail-VERSION-windows-x64.zip       Windows, from the Windows build (build-windows/)
# Builds only what the packages hold, not the tests, in the trees the test
# command uses, so after it nothing is built again.
#   bash scripts/package.sh              both
#   bash scripts/package.sh --deb        the .deb alone (no MinGW, no Wine)
#   bash scripts/package.sh --zip        the zip alone
#   bash scripts/package.sh --jobs 2     builds with at most 2 jobs (default: every core)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
out="$PWD/padtrail-out/packages"
usage="usage: bash scripts/package.sh [--deb] [--zip] [--jobs N]"
deb=0 zip=0 jobs=$(nproc)
while (($#)); do
  case "$1" in
  --deb) deb=1 ;;
  --zip) zip=1 ;;
  --jobs)
    [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || { echo "$usage (--jobs takes a whole number)" >&2; exit 2; }
    jobs="$2"
    shift
    ;;
  -h | --help) echo "$usage"; exit 0 ;;
  *) echo "$usage" >&2; exit 2 ;;
  esac
  shift
done
((deb || zip)) || deb=1 zip=1

trees=()
if ((deb)); then
  # dpkg-shlibdeps gives the .deb its dependencies; help2man its manual pages.
  bash "$repo/scripts/install-deps.sh" live dpkg-dev help2man
  [ -f "$repo/build/CMakeCache.txt" ] || cmake -S "$repo" -B "$repo/build" -G Ninja >/dev/null
  cmake --build "$repo/build" -j "$jobs" --target Padtrail padtrail-host padtrail-live \
    padtrail_icons padtrail_manuals padtrail_changelog
  trees+=(build)
fi
if ((zip)); then
  bash "$repo/scripts/windows-deps.sh" "$repo/build-windows/windows-deps"
  [ -f "$repo/build-windows/CMakeCache.txt" ] || (cd "$repo" && cmake --preset windows >/dev/null)
  cmake --build "$repo/build-windows" -j "$jobs" --target Padtrail padtrail-host padtrail-live
  trees+=(build-windows)
fi

mkdir -p "$out"
# A copy a killed run left half made; one this run makes goes on its way out.
rm -f "$out"/.partial.*
partial=""
trap 'rm -f "$partial"' EXIT
trap 'exit 130' INT TERM HUP
for tree in "${trees[@]}"; do
  made="$(cd "$repo/$tree" && cpack 2>&1)" ||
    { echo "package: cpack failed in $tree:" >&2; echo "$made" >&2; exit 1; }
  package="$(sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' <<<"$made")"
  [ -f "$package" ] ||
    { echo "package: cpack made no package in $tree:" >&2; echo "$made" >&2; exit 1; }
  # Renamed into place whole: a package there is either the old one or the new.
  partial="$(mktemp "$out/.partial.XXXXXX")"
  cp "$package" "$partial"
  chmod 644 "$partial"
  mv -f "$partial" "$out/$(basename "$package")"
  echo "package: $out/$(basename "$package") ($(du -h "$package" | cut -f1))"
done
