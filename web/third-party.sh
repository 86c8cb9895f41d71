#!/bin/sh
# Builds FreeType, SDL2 and SDL2_ttf for the browser with Debian's emscripten from Debian's own
# source packages, as static libraries, into a cache folder that `make clean` keeps:
#   web/third-party.sh [cache folder]     (default .cache/web-third-party)
# Each library is built once: a stamp in the prefix names the source version and the options it
# was built with. Only what the editor uses is built; FreeType and SDL2 through this tree's own
# recipes (third-party/), which run no configure check per symbol. The source packages come as
# for windows/third-party.sh (a deb-src entry is added when none exists).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
cache=${1:-$root/.cache/web-third-party}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd -P)
prefix=$cache/prefix
sources=$cache/source
builds=$cache/build
toolchain=$root/web/emscripten.cmake
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
sudo=$([ "$(id -u)" = 0 ] || echo sudo)
# emcc finds Debian's node modules whatever node is first on the PATH.
export NODE_PATH=/usr/share/nodejs

target="the browser"
# The stamps name emcc's version too: its toolchain file is the same for every version.
compiler=$(emcc --version | head -1)
. "$root/third-party/debian-sources.sh"

use_source_packages

freetype=$(fetch freetype)
sdl=$(fetch libsdl2)
sdl_ttf=$(fetch libsdl2-ttf)

# FreeType with only what the editor's one TrueType font needs (third-party/freetype, whose ANSI
# system layer serves the browser).
build freetype "$root/third-party/freetype" -DFREETYPE_SOURCE="$freetype"
freetype_built=$built

# SDL2 with what platform/ calls: video (the canvas, its surface drawn without a renderer,
# cursors), events and timers, RWops (third-party/sdl2, with SDL's configuration header for
# emscripten). No threads (the editor starts none), audio, joysticks, haptics, sensors, power,
# locale, file system, renderers or OpenGL ES.
build sdl2 "$root/third-party/sdl2" -DSDL2_SOURCE="$sdl"
sdl2_built=$built

depends="$freetype_built $sdl2_built"
build sdl2_ttf "$sdl_ttf" \
    -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DCMAKE_PREFIX_PATH="$prefix"
