#!/usr/bin/env bash
# Installs what the build and the tests need (or, with --native, what the
# native build and the demo need), from the distribution's packages only. Safe
# to run again: packages already present are skipped.
set -euo pipefail

# What the engine, its command-line host and the demo need.
native=(
  build-essential cmake ninja-build pkg-config python3
  libgtest-dev libgmock-dev googletest
  zlib1g-dev
  libpng-dev libjpeg62-turbo-dev libtiff-dev libgif-dev libimagequant-dev
  # Text: the rasteriser, the face lookup and the shipped fallback face.
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  # Filter scripts: Lua 5.1.
  liblua5.1-0-dev
  # The command-line host: its argument parser and OpenRaster documents.
  libcli11-dev libzip-dev libpugixml-dev
  # Devices: the X11 clipboard and screen, scanning and PDF documents.
  libx11-dev libsane-dev libhpdf-dev
)
# What the tests need beyond that.
tests=(
  libbenchmark-dev imagemagick
  # The Windows target: cross compiler, zlib for it, the tools that unpack and
  # build the other libraries from their source packages, and Wine to run the
  # tests (its 32-bit part needs the i386 architecture, added below).
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 libz-mingw-w64-dev
  dpkg-dev nasm wine wine32:i386
  # Fuzzing: clang with libFuzzer and the sanitizer runtimes; debootstrap for
  # the fresh-machine check.
  clang libclang-rt-14-dev libomp-14-dev debootstrap
  # LuaJIT, for the optional faster native build.
  libluajit-5.1-dev
  # The peers the benchmarks measure the engine against.
  libpixman-1-dev libmypaint-dev libvips-dev
  # The painting window and its scripted test on a virtual screen.
  libsdl2-dev xvfb xdotool
  # The programs the device tests check against.
  xclip x11-apps sane-utils ffmpeg poppler-utils
  # The locale test compiles a comma-decimal locale from its sources.
  locales
)

# usage: scripts/install-deps.sh [--native]   (--native: only what the demo needs)
packages=("${native[@]}")
if [ "${1:-}" != "--native" ]; then packages+=("${tests[@]}"); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
