# Debian's source packages for the third-party builds (windows/third-party.sh,
# web/third-party.sh) and the build of each, sourced with $root, $sources (where they are
# unpacked), $builds, $prefix, $toolchain, $target (who the build is for), $jobs and $sudo set:
# use_source_packages makes sure apt knows them, fetch PACKAGE unpacks one and prints its folder,
# build NAME SOURCE [OPTION]... builds one.

# A download that breaks off is tried again; a package manager busy elsewhere is waited for.
apt_get="apt-get -o Acquire::Retries=3 -o DPkg::Lock::Timeout=900"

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
    $sudo $apt_get update -qq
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
        (cd "$sources" && $apt_get source -qq --only-source "$package=$version" >&2)
    fi
    echo "$folder"
}

use_source_packages() {
    if ! apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Version:'; then
        have_deb_src || add_deb_src
        apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Version:' || $sudo $apt_get update -qq
    fi
}

# Ninja when there is one (make setup installs it), make otherwise.
if command -v ninja >/dev/null 2>&1; then
    generator=Ninja
else
    generator="Unix Makefiles"
fi

# Configures, builds and installs one CMake project with $toolchain into $prefix, once: the stamp
# in the prefix names the source folder and a checksum of the options, of the project's
# CMakeLists.txt (which for third-party/freetype and third-party/sdl2 is this tree's own recipe),
# of $depends (the options of a library it is built against) and of $compiler (the compiler's
# version, where the toolchain does not name it). Leaves the options in $built.
build() {
    name=$1 source=$2
    shift 2
    recipe=$(cksum <"$source/CMakeLists.txt")
    options=$(echo "$* $recipe ${depends:-}${compiler:+ $compiler}" | cksum | cut -d" " -f1)
    built=$options
    stamp=$prefix/.built-$name-$(basename "$source")-$options
    [ -f "$stamp" ] && return 0
    echo "Building $name for $target"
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
