#!/usr/bin/env bash
# package.sh <build folder> <output folder>
#
# Makes the .tar.gz and the .deb of a finished build, and prints their paths.
set -euo pipefail
umask 022

build=$1
output=$2
here=$(dirname "$(readlink -f "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What is loaded or run only when it is needed, and so is unknown to the linker.
also_depends='ca-certificates, glib-networking, tesseract-ocr-eng, tzdata, xdg-utils'
recommends="gnome-keyring, heif-gdk-pixbuf, webp-pixbuf-loader$(printf ', tesseract-ocr-%s' ara deu fra hin por spa)"

setting() {
    sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"
}

make_archive() {
    tar --create --gzip --file "$1" --directory "$work" --owner=0 --group=0 --sort=name keldora
}

# The programs that people start. keldora-helper stays off PATH: only Keldora runs it, from its own folder.
commands=(keldora keldora-widget)

# Nothing reads the note that the compiler leaves in each program, and Debian's programs go without it.
drop_compiler_notes() {
    strip --remove-section=.comment "$work"/keldora/keldora*
}

linked_packages() {
    # The tool runs only where it finds a source package, and looks for the programs in its package's folder.
    touch "$work/debian/control"
    (cd "$work" && dpkg-shlibdeps -O --warnings=0 "${1#"$work"/}"/usr/lib/keldora/keldora*) | sed 's/^shlibs:Depends=//'
}

# Who answers for the package. A build without its maker's address is its builder's own, named as Debian's own
# tools name a builder.
maintainer() {
    local address name
    address=$(setting KELDORA_FEEDBACK_ADDRESS)
    if [[ -n $address ]]; then
        echo "Keldora <$address>"
        return
    fi
    name=${DEBFULLNAME:-$(git -C "$here" config user.name || id -un)}
    address=${DEBEMAIL:-${EMAIL:-$(git -C "$here" config user.email || echo "$(id -un)@$(hostname --fqdn)")}}
    echo "$name <$address>"
}

# Debian's changelog, from releases.txt. Its newest entry must be the version that is packaged.
write_changelog() {
    local contact=$1 line newest='' release day
    while IFS= read -r line; do
        [[ $line != '#'* && -n $line ]] || continue
        if [[ $line =~ ^([0-9][^ ]*)\ *(.*)$ ]]; then
            [[ -z ${release:-} ]] || printf '\n -- %s  %s\n\n' "$contact" "$day"
            release=${BASH_REMATCH[1]}
            day=$(LC_ALL=C date -R -d "${BASH_REMATCH[2]:-@${SOURCE_DATE_EPOCH:-$(date +%s)}}")
            newest=${newest:-$release}
            printf 'keldora (%s) stable; urgency=medium\n\n' "$release"
        elif [[ -n ${release:-} ]]; then
            printf '%s\n' "$line"
        fi
    done <"$here/releases.txt"
    [[ -z ${release:-} ]] || printf '\n -- %s  %s\n' "$contact" "$day"
    if [[ $newest != "$version" ]]; then
        echo "packaging/releases.txt says nothing of $version: write at its top what the release brings." >&2
        return 1
    fi
}

make_deb() {
    local root=$work/debian/keldora depends contact doc
    contact=$(maintainer)
    doc=$root/usr/share/doc/keldora

    mkdir -p "$root"/{DEBIAN,usr/bin,usr/lib}
    mv "$work/keldora/share" "$root/usr"
    mkdir -p "$doc"
    rm "$work/keldora/install.sh"
    mv "$work/keldora" "$root/usr/lib"
    for command in "${commands[@]}"; do
        ln -sr "$root/usr/lib/keldora/$command" "$root/usr/bin"
    done
    cp "$here/copyright" "$doc"
    write_changelog "$contact" | gzip --best --no-name >"$doc/changelog.gz"
    depends=$(linked_packages "$root")

    cat >"$root/DEBIAN/control" <<TEXT
Package: keldora
Version: $version
Architecture: $architecture
Maintainer: $contact
Installed-Size: $(du -sk "$root/usr" | cut -f1)
Depends: $depends, $also_depends
Recommends: $recommends
Section: mail
Priority: optional
Description: reminders before a free trial charges
 Keldora finds the free trials and subscriptions in your e-mail and reminds
 you before the charge.
TEXT
    (cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
    dpkg-deb --root-owner-group --build "$root" "$1" >/dev/null
}

version=$(setting CMAKE_PROJECT_VERSION)
architecture=$(dpkg --print-architecture)
archive=$output/keldora-$version-linux-$(uname -m).tar.gz
deb=$output/keldora_${version}_$architecture.deb

mkdir -p "$output"
cmake --install "$build" --prefix "$work/keldora" --strip >/dev/null
drop_compiler_notes
make_archive "$archive"
make_deb "$deb"
printf '%s\n' "$archive" "$deb"
