#!/usr/bin/env bash
# Installs the Debian packages the build needs, and any named as arguments;
# does nothing when they are there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config  # toolchain
  clang-format                      # the format check
  libfmt-dev                        # text formatting
  libcli11-dev                      # command lines
  libimgui-dev libstb-dev           # Dear ImGui for the settings page (stb: its font rasterizer)
  libcairo2-dev                     # pictures of frames
  libwebp-dev                       # animated pictures of sessions
  libosmesa6-dev                    # off-screen OpenGL for pictures of the settings page
  libsdl2-dev                       # padtrail-live: window, OpenGL, keyboard, mouse, controllers
  xvfb xauth                        # padtrail-live's tests in a real window, under Xvfb
  nlohmann-json3-dev                # reading traces and session files in tests
  libgtest-dev libgmock-dev         # tests
  libbenchmark-dev                  # benchmarks
  clang libclang-rt-14-dev          # libFuzzer targets
  valgrind                          # memory check of a full session
)

packages+=("$@")

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$package")
  fi
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
