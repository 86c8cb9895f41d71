# Debian's source packages for the third-party builds (windows/third-party.sh,
# web/third-party.sh), sourced with $sources (where they are unpacked) and $sudo set:
# use_source_packages makes sure apt knows them, fetch PACKAGE unpacks one and prints its folder.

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
