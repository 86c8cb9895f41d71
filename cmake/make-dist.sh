#!/bin/sh
# Writes the archives of `make dist`, each unpacking into one folder that is the program's folder
# (where it saves its levels): the program, the README, its licence and the licence texts of what
# is built into it; the Windows one also holds the command-line level tool, pelkar-level.exe.
# The same Windows folder goes into the installer, pelkar-editor-VERSION-setup.exe, built with
# NSIS from windows/installer.nsi.
# The web one is a folder any static web server serves as it is: the page, the program's .js
# and .wasm, the licences.
#   cmake/make-dist.sh LINUX_BUILD WINDOWS_BUILD OUTPUT_FOLDER [WEB_BUILD]
# An empty build folder leaves that archive (and for Windows the installer) out. Prints the paths
# of what it wrote, one a line: the Linux archive, the Windows archive, the installer, the web
# archive.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
linux=$1 windows=$2 web=${4:-}
mkdir -p "$3"
out=$(cd "$3" && pwd)

# The version in every name is the one the programs carry: project(VERSION), from the builds.
version=
for build in "$linux" "$windows" "$web"; do
    [ -n "$build" ] || continue
    found=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
    [ -n "$found" ] || { echo "no project version in $build/CMakeCache.txt" >&2; exit 1; }
    [ -z "$version" ] || [ "$version" = "$found" ] ||
        { echo "the builds carry two versions: $version and $found" >&2; exit 1; }
    version=$found
done
third=$root/.cache/windows-third-party/source
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# The folder common to both: README, the licence, and the font's licence (the font is built into
# the program).
start() {
    folder=$stage/$1
    mkdir -p "$folder/licences"
    cp "$root/README.md" "$root/LICENSE" "$folder/"
    cp /usr/share/doc/fonts-dejavu-core/copyright "$folder/licences/DejaVu-fonts.txt"
}

if [ -n "$linux" ]; then
    name=pelkar-editor-$version-linux-x86_64
    start "$name"
    cp "$linux/pelkar-editor" "$stage/$name/"
    # SDL2 and SDL2_ttf are the system's shared libraries (libsdl2-2.0-0, libsdl2-ttf-2.0-0).
    cp /usr/share/doc/libsdl2-2.0-0/copyright "$stage/$name/licences/SDL2.txt"
    cp /usr/share/doc/libsdl2-ttf-2.0-0/copyright "$stage/$name/licences/SDL2_ttf.txt"
    rm -f "$out/$name.tar.gz"
    tar -C "$stage" -czf "$out/$name.tar.gz" "$name"
    echo "$out/$name.tar.gz"
fi

if [ -n "$windows" ]; then
    name=pelkar-editor-$version-windows-x86_64
    start "$name"
    cp "$windows/pelkar-editor.exe" "$windows/pelkar-level.exe" "$stage/$name/"
    licences=$stage/$name/licences
    cp "$third"/libsdl2-[0-9]*/LICENSE.txt "$licences/SDL2.txt"
    cp "$third"/libsdl2-ttf-[0-9]*/LICENSE.txt "$licences/SDL2_ttf.txt"
    cp "$third"/freetype-[0-9]*/docs/FTL.TXT "$licences/FreeType.txt"
    # libpng and zlib, in pelkar-level.exe.
    cp "$third"/libpng1.6-[0-9]*/LICENSE "$licences/libpng.txt"
    cp /usr/share/doc/libz-mingw-w64-dev/copyright "$licences/zlib.txt"
    # The C and C++ runtimes and winpthreads, linked in statically.
    cp /usr/share/doc/gcc-mingw-w64-base/copyright "$licences/GCC-runtime.txt"
    cp /usr/share/doc/mingw-w64-common/copyright "$licences/mingw-w64-runtime.txt"
    rm -f "$out/$name.zip"
    (cd "$stage" && zip -qr "$out/$name.zip" "$name")
    echo "$out/$name.zip"

    setup=$out/pelkar-editor-$version-setup.exe
    rm -f "$setup"
    makensis -V2 -WX -NOCD "-DSTAGE=$stage/$name" "-DOUTFILE=$setup" \
        "-DVERSION=$version" "-DICON=$windows/windows/pelkar-editor.ico" \
        "-DMARKER=$root/windows/installed" "$root/windows/installer.nsi" >&2
    echo "$setup"
fi

if [ -n "$web" ]; then
    name=pelkar-editor-$version-web
    start "$name"
    for file in index.html page.js zip.js pelkar-editor.js pelkar-editor.wasm; do
        cp "$web/$file" "$stage/$name/"
    done
    licences=$stage/$name/licences
    web_third=$root/.cache/web-third-party/source
    cp "$web_third"/libsdl2-[0-9]*/LICENSE.txt "$licences/SDL2.txt"
    cp "$web_third"/libsdl2-ttf-[0-9]*/LICENSE.txt "$licences/SDL2_ttf.txt"
    cp "$web_third"/freetype-[0-9]*/docs/FTL.TXT "$licences/FreeType.txt"
    # emscripten's C and C++ libraries and its JavaScript runtime, in the program.
    cp /usr/share/doc/emscripten/copyright "$licences/emscripten.txt"
    rm -f "$out/$name.zip"
    (cd "$stage" && zip -qr "$out/$name.zip" "$name")
    echo "$out/$name.zip"
fi
