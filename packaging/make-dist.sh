#!/bin/sh
# Writes the archives of `make dist`, each unpacking into one folder that is the program's folder
# (where it saves its levels): the program, the README, its licence and the licence texts of what
# is built into it. The Linux archive is written here; the Windows archive and installer by
# windows/dist.sh, the web archive by web/dist.sh, which this script sources.
#   packaging/make-dist.sh LINUX_BUILD WINDOWS_BUILD OUTPUT_FOLDER [WEB_BUILD]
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
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# The folder common to all: README, the licence, and the font's licence (the font is built into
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

[ -z "$windows" ] || . "$root/windows/dist.sh"
[ -z "$web" ] || . "$root/web/dist.sh"
