#!/usr/bin/env bash
# Builds one set of the Windows libraries (see scripts/windows-deps.sh, which
# calls this and keeps the cache) from Debian's source packages, static, with
# the build's own toolchain file.
#   bash scripts/windows-deps-build.sh PREFIX WORKDIR SOURCE=VERSION...
# PREFIX is where the set is installed; WORKDIR holds the sources and builds
# and is removed by the caller.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
prefix="$1"
partial="$2"
shift 2
sources=("$@")
host=x86_64-w64-mingw32
jobs=$(nproc)

# Source packages come from the same place as the binary ones: the system's
# own lists, as deb-src, in a file of their own.
src_list=/etc/apt/sources.list.d/padtrail-deb-src.sources
if [ ! -f "$src_list" ] || ! grep -q security "$src_list"; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
    $sudo tee "$src_list" >/dev/null
  $sudo apt-get update -qq
fi

mkdir -p "$partial/src"
chmod 755 "$partial/src"  # apt fetches as its own user
started=$SECONDS

# Unpacks a source package with Debian's patches applied into src/NAME. The
# installed revision may have left the archive, or a mirror may lack part of
# it: then the newest revision of the same upstream release that can be had
# whole, and failing that the upstream release itself, unpatched.
unpack() {
  local name="${1%%=*}" version="${1#*=}" upstream candidate
  local work="$partial/src/$name.fetch"
  upstream="${version#*:}"
  upstream="${upstream%-*}"
  for candidate in "$version" $(apt-cache showsrc "$name" | sed -n 's/^Version: //p' | sort -rVu); do
    local other="${candidate#*:}"
    [ "${other%-*}" = "$upstream" ] || continue
    rm -rf "$work" && mkdir -p "$work" && chmod 755 "$work"
    if (cd "$work" && apt-get source --download-only -qq "$name=$candidate" >/dev/null 2>&1) &&
      dpkg-source --no-check -x "$work"/*.dsc "$partial/src/$name" >/dev/null 2>&1; then
      [ "$candidate" = "$version" ] ||
        echo "windows-deps: $name $version cannot be fetched whole; building $candidate"
      break
    fi
    rm -rf "$partial/src/$name"
  done
  if [ ! -d "$partial/src/$name" ]; then
    local orig
    orig="$(ls "$work"/*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -1 || true)"
    if [ -z "$orig" ]; then
      echo "windows-deps: cannot fetch the source of $name $version" >&2
      exit 1
    fi
    echo "windows-deps: $name: Debian's changes are not on the mirror; building $(basename "$orig")"
    mkdir -p "$partial/src/$name"
    tar -xf "$orig" -C "$partial/src/$name" --strip-components=1
  fi
  rm -rf "$work"
  # One time for every file, so make never wants to regenerate an autotools
  # file that Debian's patches touched (that needs their exact autotools).
  find "$partial/src/$name" -exec touch -h -d 2000-01-01 {} +
}

step() { echo "windows-deps: $1 ($((SECONDS - started)) s)"; }
# Runs a build step with its output in a log, shown only if the step fails.
logged() {
  if ! "$@" >"$partial/step.log" 2>&1; then
    tail -40 "$partial/step.log" >&2
    echo "windows-deps: failed: $*" >&2
    exit 1
  fi
}

export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
export PKG_CONFIG_PATH=""
cross_configure=(--host="$host" --prefix="$prefix" --enable-static --disable-shared)
cross_cmake=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64.cmake"
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
  -DCMAKE_FIND_ROOT_PATH="$prefix;/usr/$host" -DBUILD_SHARED_LIBS=OFF)
export CC="$host-gcc-posix" CFLAGS="-O2"

for source in "${sources[@]}"; do
  unpack "$source"
done

step "Dear ImGui"
mkdir -p "$prefix/imgui"
cp -r "$partial/src/imgui/." "$prefix/imgui/"

step "cpp-httplib"
# Upstream's single header, whole: Debian's package splits it into a header
# and a shared library for Linux alone.
mkdir -p "$prefix/include"
cp "$partial/src/cpp-httplib/httplib.h" "$prefix/include/httplib.h"

step "zlib"
cd "$partial/src/zlib"
CHOST="$host" AR="$host-ar" RANLIB="$host-ranlib" logged ./configure --static --prefix="$prefix"
logged make -j "$jobs" install

step "libpng"
cd "$partial/src/libpng1.6"
logged ./configure "${cross_configure[@]}" CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib"
logged make -j "$jobs" install

step "pixman"
cd "$partial/src/pixman"
logged ./configure "${cross_configure[@]}" --disable-gtk --disable-libpng
logged make -j "$jobs" -C pixman install
install -D -m 644 pixman-1.pc "$prefix/lib/pkgconfig/pixman-1.pc"

step "cairo"
cd "$partial/src/cairo"
logged ./configure "${cross_configure[@]}" --enable-png --disable-xlib --disable-xcb \
    --disable-ft --disable-fc --disable-pdf --disable-ps --disable-svg --disable-script \
    --disable-interpreter --disable-trace --disable-gobject --disable-full-testing \
    --disable-valgrind CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib"
logged make -j "$jobs" -C src install
install -D -m 644 src/cairo.pc "$prefix/lib/pkgconfig/cairo.pc"
cd "$partial"

step "libwebp"
logged cmake -S "$partial/src/libwebp" -B "$partial/build-webp" "${cross_cmake[@]}" \
  -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
  -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
  -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF \
  -DWEBP_BUILD_LIBWEBPMUX=ON
logged cmake --build "$partial/build-webp" -j "$jobs" --target install

step "SDL2"
logged cmake -S "$partial/src/libsdl2" -B "$partial/build-sdl2" "${cross_cmake[@]}" \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
logged cmake --build "$partial/build-sdl2" -j "$jobs" --target install

