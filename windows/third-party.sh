#!/bin/sh
# Builds FreeType, SDL2, SDL2_ttf, libpng and pugixml for 64-bit Windows from Debian's own source packages
# (the versions this Debian ships), as static libraries, into a cache folder that `make clean`
# keeps:
#   windows/third-party.sh [cache folder]     (default .cache/windows-third-party)
# zlib is Debian's own build for mingw-w64 (libz-mingw-w64-dev). Each library is built once: a
# stamp in the prefix names the source version and the options it was built with. Each library
# is configured with only what the programs use, which keeps the build to minutes.
# A deb-src entry for the same archive as the system's deb entries is added when none exists.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
cache=${1:-$root/.cache/windows-third-party}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
prefix=$cache/prefix
sources=$cache/source
builds=$cache/build
toolchain=$root/cmake/mingw-w64.cmake
jobs=$(nproc 2>/dev/null || echo 2)
sudo=$([ "$(id -u)" = 0 ] || echo sudo)

have_deb_src() {
    grep -qsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
        /etc/apt/sources.list.d/*.sources
}

# The same URIs, suites and components as the deb entries, as deb-src.
add_deb_src() {
    list=/etc/apt/sources.list.d/pelkar-deb-src.sources
    echo "Adding $list"
    {
        for file in /etc/apt/sources.list.d/*.sources; do
            [ -f "$file" ] || continue
            awk '/^Types:/ { if ($0 ~ /(^|[ \t])deb([ \t]|$)/) { print "Types: deb-src"; keep = 1 }
                             else keep = 0; next }
                 /^$/ { if (keep) print ""; keep = 0; next }
                 keep' "$file"
        done
        if [ -f /etc/apt/sources.list ]; then
            sed -n 's/^deb \(.*\)$/Types: deb-src\nURIs: \1/p' /etc/apt/sources.list |
                awk '/^URIs:/ { print "URIs: " $2; print "Suites: " $3; printf "Components:";
                                for (i = 4; i <= NF; ++i) printf " %s", $i; print ""; print ""; next }
                     { print }'
        fi
    } | $sudo tee "$list" >/dev/null
    $sudo apt-get update -qq
}

# Unpacks a Debian source package into $sources (once) and prints its folder.
fetch() {
    package=$1
    version=$(apt-cache showsrc "$package" 2>/dev/null | awk '/^Version:/ { print $2; exit }')
    if [ -z "$version" ]; then
        echo "No source package $package: is there a deb-src entry?" >&2
        exit 1
    fi
    upstream=${version#*:}
    upstream=${upstream%-*}
    folder=$sources/$package-$upstream
    if [ ! -d "$folder" ]; then
        mkdir -p "$sources"
        (cd "$sources" && apt-get source -qq --only-source "$package=$version" >&2)
    fi
    echo "$folder"
}

# Ninja when there is one (make setup installs it), make otherwise.
if command -v ninja >/dev/null 2>&1; then
    generator=Ninja
else
    generator="Unix Makefiles"
fi

# Configures, builds and installs one CMake project with the mingw-w64 toolchain. A build recipe
# of this tree (windows/freetype) counts among its options, and so does $depends: the options
# of a library it is built against. Leaves the options in $built.
build() {
    name=$1 source=$2
    shift 2
    recipe=
    case $source in "$root"/*) recipe=$(cksum <"$source/CMakeLists.txt") ;; esac
    options=$(echo "$* $recipe ${depends:-}" | cksum | cut -d' ' -f1)
    built=$options
    stamp=$prefix/.built-$name-$(basename "$source")-$options
    [ -f "$stamp" ] && return 0
    echo "Building $name for Windows"
    rm -rf "$builds/$name"
    rm -f "$prefix"/.built-"$name"-*
    mkdir -p "$builds"
    cmake -S "$source" -B "$builds/$name" -G "$generator" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$builds/$name.log" 2>&1 ||
        { cat "$builds/$name.log"; exit 1; }
    cmake --build "$builds/$name" -j "$jobs" >>"$builds/$name.log" 2>&1 ||
        { tail -50 "$builds/$name.log"; exit 1; }
    cmake --install "$builds/$name" >>"$builds/$name.log" 2>&1 ||
        { tail -50 "$builds/$name.log"; exit 1; }
    touch "$stamp"
}

if ! apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Version:'; then
    have_deb_src || add_deb_src
    apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Version:' || $sudo apt-get update -qq
fi

freetype=$(fetch freetype)
sdl=$(fetch libsdl2)
sdl_ttf=$(fetch libsdl2-ttf)
png=$(fetch libpng1.6)
pugixml=$(fetch pugixml)

# FreeType with only what one TrueType font needs (windows/freetype/CMakeLists.txt).
build freetype "$root/windows/freetype" -DFREETYPE_SOURCE="$freetype"
freetype_built=$built

# SDL2 with what platform/ calls: video (the window, its surface drawn without a renderer,
# cursors, message boxes, clipboard), events, timers, threads, RWops, and the dynamic loading
# the Windows video driver needs. No audio, joysticks, haptics, sensors, power, locale or
# renderers (software, OpenGL, Direct3D): the window's surface goes through GDI.
build sdl2 "$sdl" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF -DSDL_CCACHE=OFF \
    -DSDL_AUDIO=OFF -DSDL_RENDER=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF \
    -DSDL_POWER=OFF -DSDL_SENSOR=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_FILESYSTEM=OFF \
    -DSDL_DIRECTX=OFF -DSDL_XINPUT=OFF -DSDL_WASAPI=OFF -DSDL_RENDER_D3D=OFF -DSDL_VULKAN=OFF \
    -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_OFFSCREEN=OFF -DSDL_DISKAUDIO=OFF \
    -DSDL_DUMMYAUDIO=OFF -DSDL_VIRTUAL_JOYSTICK=OFF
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
