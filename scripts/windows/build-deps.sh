#!/usr/bin/env bash
# Cross-builds the engine's third-party libraries for 32-bit Windows, as static
# archives, from the distribution's own packages:
#   zlib from libz-mingw-w64-dev; libpng, libjpeg-turbo, libtiff, giflib,
#   libimagequant, FreeType, Lua 5.1 and libharu from their Debian source packages
#   (apt-get source, after enabling the deb-src line of this machine's release);
#   GoogleTest from /usr/src/googletest, for the tests.
# Everything lands in one prefix that cmake/toolchain-mingw-i686.cmake searches.
#
# usage: scripts/windows/build-deps.sh [OUT_DIR]   (default build/windows-deps)
#
# Each library is built once and remembered by a stamp in the prefix; all are
# built again when this script or the toolchain file changes, or when the
# output folder is removed. Nothing is fetched for a library whose stamp is
# current.
set -euo pipefail
shopt -s inherit_errexit

root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/build/windows-deps}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
prefix="$out/prefix"
sources="$out/src"
work="$out/work"
toolchain="$root/cmake/toolchain-mingw-i686.cmake"
host=i686-w64-mingw32
cc="$host-gcc-posix"
ar="$host-gcc-ar-posix"
jobs="$(nproc)"
recipe="$(cat "$0" "$toolchain" | sha256sum | cut -c1-16)"

# The same float discipline as the engine, so that code these libraries run on
# our pixels rounds alike on every target.
cflags="-O2 -msse2 -mfpmath=sse -ffp-contract=off"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

log() { printf 'build-deps: %s\n' "$*" >&2; }

stamp_current() { [ -f "$prefix/.stamp-$1" ] && [ "$(cat "$prefix/.stamp-$1")" = "$recipe" ]; }
stamp() { echo "$recipe" >"$prefix/.stamp-$1"; }

codename() { . /etc/os-release && echo "$VERSION_CODENAME"; }

# Enables source packages once, if no source line is there yet, by mirroring
# the machine's own binary package sources (same mirrors, suites and keys).
sources_ready=0
ensure_deb_src() {
  [ "$sources_ready" = 1 ] && return
  if ! grep -rqsE "^(deb-src|Types:.*deb-src)" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    log "enabling Debian source packages for $(codename)"
    local f lines=""
    for f in /etc/apt/sources.list.d/*.sources; do
      if [ -f "$f" ] && grep -qE '^Types:(.* )?deb( .*)?$' "$f"; then
        lines+="$(sed -E 's/^Types:.*/Types: deb-src/' "$f")"$'\n\n'
      fi
    done
    if [ -n "$lines" ]; then
      printf '%s' "$lines" | $SUDO tee /etc/apt/sources.list.d/velcore-deb-src.sources >/dev/null
    else
      # One-line sources only (as a bare debootstrap leaves them).
      for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        if [ -f "$f" ]; then sed -nE 's/^deb (.*)/deb-src \1/p' "$f"; fi
      done | $SUDO tee /etc/apt/sources.list.d/velcore-deb-src.list >/dev/null
    fi
  fi
  $SUDO apt-get update -qq >&2
  sources_ready=1
}

# When a mirror serves a package's upstream tarball but not Debian's changes
# to it, apt-get has still fetched (and checked) the tarball: unpack that.
unpack_upstream() {
  local orig
  orig="$(find . -maxdepth 1 -name "*.orig.tar.*" | head -n 1)"
  if [ -z "$orig" ]; then
    log "cannot fetch the source package $1"
    return 1
  fi
  log "no Debian changes to $1 on the mirror: unpacking ${orig#./} as it is"
  tar xf "$orig"
}

# Unpacks the Debian source package $1 (with Debian's patches applied) under
# $sources/$1 once and prints the folder. The newest version of the release is
# tried first; when a mirror lacks it, the release's own suite is asked.
unpack() {
  local pkg="$1" dir="$sources/$1"
  if [ ! -f "$dir/.unpacked" ]; then
    ensure_deb_src
    rm -rf "$dir"
    mkdir -p "$dir"
    (cd "$dir" && { apt-get source -qq "$pkg" >/dev/null 2>&1 ||
      apt-get source -qq "$pkg/$(codename)" >/dev/null 2>&1 ||
      apt-get source -qq "$pkg/$(codename)-updates" >/dev/null 2>&1 ||
      unpack_upstream "$pkg"; })
    touch "$dir/.unpacked"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

cmake_build() {
  local name="$1" src="$2"
  shift 2
  rm -rf "$work/$name"
  cmake -S "$src" -B "$work/$name" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVEL_WINDOWS_DEPS="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cflags" -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1
  cmake --build "$work/$name" -j "$jobs" >>"$work/$name.log" 2>&1
  cmake --install "$work/$name" >>"$work/$name.log" 2>&1
}

# Compiles the C files given after the archive name into $prefix/lib/$1.
archive() {
  local lib="$1" src="$2" flags="$3"
  shift 3
  local obj="$work/$lib"
  rm -rf "$obj"
  mkdir -p "$obj"
  local f pid objs=() pids=()
  for f in "$@"; do
    "$cc" $cflags $flags -c "$src/$f" -o "$obj/${f%.c}.o" 2>>"$work/$lib.log" &
    pids+=($!)
    objs+=("$obj/${f%.c}.o")
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
  rm -f "$prefix/lib/$lib"
  "$ar" rcs "$prefix/lib/$lib" "${objs[@]}"
}

pc_file() { # name version libs cflags-subdir
  cat >"$prefix/lib/pkgconfig/$1.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $1
Description: $1 for 32-bit Windows (static)
Version: $2
Libs: -L\${libdir} $3
Cflags: -I\${includedir}$4
EOF
}

build_zlib() {
  local from=/usr/$host
  [ -f "$from/lib/libz.a" ] || { echo "libz-mingw-w64-dev is not installed" >&2; exit 1; }
  cp "$from/include/zlib.h" "$from/include/zconf.h" "$prefix/include/"
  cp "$from/lib/libz.a" "$prefix/lib/"
  local version
  version="$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$from/include/zlib.h")"
  pc_file zlib "$version" "-lz" ""
}

build_libpng() {
  local src
  src="$(unpack libpng1.6)"
  cmake_build libpng "$src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_BUILD_ZLIB=OFF -DZLIB_ROOT="$prefix"
}

build_libjpeg() {
  local src
  src="$(unpack libjpeg-turbo)"
  cmake_build libjpeg "$src" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
    -DWITH_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=nasm -DREQUIRE_SIMD=ON -DCMAKE_INSTALL_LIBDIR="$prefix/lib"
}

build_libtiff() {
  local src
  src="$(unpack tiff)"
  cmake_build libtiff "$src" -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF \
    -Dcxx=OFF -Dzlib=ON -Djpeg=ON -Dpixarlog=ON -Dold-jpeg=ON -Djbig=OFF -Dlerc=OFF -Dlzma=OFF \
    -Dzstd=OFF -Dwebp=OFF -Dlibdeflate=OFF -Djpeg12=OFF
}

build_giflib() {
  local src
  src="$(unpack giflib)"
  archive libgif.a "$src" "-I$src" dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_font.c gif_hash.c \
    openbsd-reallocarray.c quantize.c
  cp "$src/gif_lib.h" "$prefix/include/"
}

build_libimagequant() {
  local src
  src="$(unpack libimagequant)"
  archive libimagequant.a "$src" "-std=c99 -fopenmp -DUSE_SSE=1 -I$src" libimagequant.c blur.c mediancut.c \
    mempool.c nearest.c pam.c kmeans.c
  cp "$src/libimagequant.h" "$prefix/include/"
  pc_file imagequant "$(cat "$src/version.txt")" "-limagequant" ""
}

build_freetype() {
  local src
  src="$(unpack freetype)"
  # Outlines only: the engine hands FreeType plain font files, so the optional
  # compressed-font and colour-glyph helpers stay out. Its own copy of zlib
  # would clash with ours at link time, so gzip support is switched off.
  sed -i 's|^#define FT_CONFIG_OPTION_USE_ZLIB|/* #undef FT_CONFIG_OPTION_USE_ZLIB */|' \
    "$src/include/freetype/config/ftoption.h"
  cmake_build freetype "$src" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_lua() {
  local src
  src="$(unpack lua5.1)"
  local core=(lapi.c lcode.c ldebug.c ldo.c ldump.c lfunc.c lgc.c llex.c lmem.c lobject.c lopcodes.c
    lparser.c lstate.c lstring.c ltable.c ltm.c lundump.c lvm.c lzio.c lauxlib.c lbaselib.c ldblib.c
    liolib.c lmathlib.c loslib.c ltablib.c lstrlib.c loadlib.c linit.c)
  archive liblua5.1.a "$src/src" "" "${core[@]}"
  mkdir -p "$prefix/include/lua5.1"
  cp "$src/src/lua.h" "$src/src/luaconf.h" "$src/src/lualib.h" "$src/src/lauxlib.h" "$src/etc/lua.hpp" \
    "$prefix/include/lua5.1/"
  pc_file lua5.1 5.1.5 "-llua5.1" "/lua5.1"
}

build_libharu() {
  local src
  src="$(unpack libharu)"
  # Every feature test of its configure succeeds with MinGW; the sources only
  # ask whether zlib and libpng are missing, and they are not.
  cat >"$prefix/include/hpdf_config.h" <<'EOF'
#ifndef _INCLUDE_HPDF_CONFIG_H
#define _INCLUDE_HPDF_CONFIG_H 1
#define LIBHPDF_HAVE_LIBPNG 1
#define LIBHPDF_HAVE_LIBZ 1
#endif
EOF
  local f files=()
  for f in "$src"/src/*.c; do files+=("${f##*/}"); done
  # Its fax encoder carries its own copy of two libtiff tables, which would
  # clash with libtiff's in one static link: renamed.
  archive libhpdf.a "$src/src" "-I$src/include -I$prefix/include -DTIFFFaxWhiteCodes=hpdf_fax_white_codes \
    -DTIFFFaxBlackCodes=hpdf_fax_black_codes" "${files[@]}"
  cp "$src"/include/hpdf*.h "$prefix/include/"
}

build_googletest() {
  [ -f /usr/src/googletest/CMakeLists.txt ] || { echo "googletest is not installed" >&2; exit 1; }
  cmake_build googletest /usr/src/googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}

mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$sources" "$work"
current=""
trap 'echo "build-deps: building $current failed; its log is under $work" >&2' ERR
for lib in zlib libpng libjpeg libtiff giflib libimagequant freetype lua libharu googletest; do
  if stamp_current "$lib"; then
    continue
  fi
  log "building $lib"
  current="$lib"
  "build_$lib"
  stamp "$lib"
done
log "libraries ready in $prefix"
