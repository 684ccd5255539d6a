#!/usr/bin/env bash
# Installs the Debian packages of the groups named (default: all of them) and
# any packages named after them; does nothing for what is there.
#   bash scripts/install-deps.sh demo            what the demo needs
#   bash scripts/install-deps.sh demo live       and padtrail-live
#   bash scripts/install-deps.sh                 everything the tests need
#   bash scripts/install-deps.sh windows wine    groups, then extra packages
# Groups:
#   demo     the compiler and the libraries of the plugin, the host and
#            padtrail-host
#   live     padtrail-live
#   test     the tests, the format check, sanitizers, fuzzing, memcheck,
#            benchmarks, coverage
#   windows  the Windows build and Wine to run it
set -euo pipefail

demo=(
  g++ cmake ninja-build pkg-config  # toolchain
  libfmt-dev                        # text formatting
  libcli11-dev                      # command lines
  libimgui-dev libstb-dev           # Dear ImGui for the settings page (stb: its font rasterizer)
  libcairo2-dev                     # pictures of frames
  libwebp-dev                       # animated pictures of sessions
  libosmesa6-dev                    # off-screen OpenGL for pictures of the settings page
)
live=(
  libsdl2-dev         # padtrail-live: window, OpenGL, keyboard, mouse, controllers
  libcpp-httplib-dev  # padtrail-live's browser source: HTTP and its stream of pictures
)
test=(
  clang-format                # the format check
  xvfb xauth                  # padtrail-live's tests in a real window, under Xvfb
  libx11-dev                  # another program's window takes the focus in a live test
  nlohmann-json3-dev          # reading traces and session files in tests
  libgtest-dev libgmock-dev   # tests
  libbenchmark-dev            # benchmarks
  clang libclang-rt-14-dev    # libFuzzer targets
  valgrind                    # memory check of a full session
  gcovr                       # coverage report
  help2man lintian            # the .deb's manual pages, and Debian's own check of the package
  python3                     # the mutation tool, and its own check
  chromium chromium-driver    # the browser source's page in a real browser
)
windows=(
  g++-mingw-w64-x86-64-posix  # the cross compiler
  wine wine64                 # running what it builds
)

packages=()
groups=0
for word in "$@"; do
  case "$word" in
  demo) packages+=("${demo[@]}") groups=1 ;;
  live) packages+=("${demo[@]}" "${live[@]}") groups=1 ;;
  test) packages+=("${demo[@]}" "${live[@]}" "${test[@]}") groups=1 ;;
  windows) packages+=("${demo[@]}" "${windows[@]}") groups=1 ;;
  *) packages+=("$word") ;;
  esac
done
if ((!groups)); then
  packages+=("${demo[@]}" "${live[@]}" "${test[@]}")
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$package")
  fi
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "install-deps: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi
