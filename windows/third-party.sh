#!/bin/sh
# Builds FreeType, SDL2, SDL2_ttf, libpng and pugixml for 64-bit Windows from Debian's own source packages
# (the versions this Debian ships), as static libraries, into a cache folder that `make clean`
# keeps:
#   windows/third-party.sh [cache folder]     (default .cache/windows-third-party)
# zlib is Debian's own build for mingw-w64 (libz-mingw-w64-dev). Each library is built once: a
# stamp in the prefix names the source version and the options it was built with. Each library
# is configured with only what the programs use; FreeType and SDL2 are built through this tree's
# own recipes (third-party/), which run no configure check per symbol.
# A deb-src entry for the same archive as the system's deb entries is added when none exists.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
cache=${1:-$root/.cache/windows-third-party}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd -P)
prefix=$cache/prefix
sources=$cache/source
builds=$cache/build
toolchain=$root/windows/mingw-w64.cmake
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
sudo=$([ "$(id -u)" = 0 ] || echo sudo)

target="Windows"
. "$root/third-party/debian-sources.sh"

use_source_packages

freetype=$(fetch freetype)
sdl=$(fetch libsdl2)
sdl_ttf=$(fetch libsdl2-ttf)
png=$(fetch libpng1.6)
pugixml=$(fetch pugixml)

# FreeType with only what one TrueType font needs (third-party/freetype).
build freetype "$root/third-party/freetype" -DFREETYPE_SOURCE="$freetype"
freetype_built=$built

# SDL2 with what platform/ calls: video (the window, its surface drawn without a renderer,
# cursors, message boxes, clipboard), events, timers, threads, RWops, and the dynamic loading
# the Windows video driver needs (third-party/sdl2, with SDL's configuration header for Windows),
# and SDL2main. No audio, joysticks, haptics, sensors, power, locale or renderers (software,
# OpenGL, Direct3D): the window's surface goes through GDI.
build sdl2 "$root/third-party/sdl2" -DSDL2_SOURCE="$sdl"
sdl2_built=$built

depends="$freetype_built $sdl2_built"
build sdl2_ttf "$sdl_ttf" \
    -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DCMAKE_PREFIX_PATH="$prefix"

depends=
# libpng for pelkar-level, over the static zlib of libz-mingw-w64-dev (the toolchain file
# asks for the static one).
build libpng "$png" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF

# pugixml for pelkar-level's TMX maps (the JSON library, nlohmann-json, is header-only and the
# build uses Debian's header).
build pugixml "$pugixml" -DPUGIXML_BUILD_TESTS=OFF
