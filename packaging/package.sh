#!/usr/bin/env bash
# package.sh <build folder> <output folder>
#
# Makes the .tar.gz and the .deb of a finished build, and prints their paths.
set -euo pipefail
umask 022

build=$1
output=$2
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

linked_packages() {
    # The tool runs only where it finds a source package.
    mkdir "$work/debian"
    touch "$work/debian/control"
    (cd "$work" && dpkg-shlibdeps -O --warnings=0 keldora/keldora*) | sed 's/^shlibs:Depends=//'
}

make_deb() {
    local root=$work/root depends contact
    depends=$(linked_packages)
    contact=$(setting KELDORA_FEEDBACK_ADDRESS)

    mkdir -p "$root"/{DEBIAN,usr/bin,usr/lib}
    mv "$work/keldora/share" "$root/usr"
    rm "$work/keldora/install.sh"
    mv "$work/keldora" "$root/usr/lib"
    ln -sr "$root"/usr/lib/keldora/keldora* "$root/usr/bin"

    cat >"$root/DEBIAN/control" <<TEXT
Package: keldora
Version: $version
Architecture: $architecture
Maintainer: Keldora${contact:+ <$contact>}
Installed-Size: $(du -sk "$root/usr" | cut -f1)
Depends: $depends, $also_depends
Recommends: $recommends
Section: mail
Priority: optional
Description: reminders before a free trial charges
 Keldora finds the free trials and subscriptions in your e-mail and reminds
 you before the charge.
TEXT
    dpkg-deb --root-owner-group --build "$root" "$1" >/dev/null
}

version=$(setting CMAKE_PROJECT_VERSION)
architecture=$(dpkg --print-architecture)
archive=$output/keldora-$version-linux-$(uname -m).tar.gz
deb=$output/keldora_${version}_$architecture.deb

mkdir -p "$output"
cmake --install "$build" --prefix "$work/keldora" --strip >/dev/null
make_archive "$archive"
make_deb "$deb"
printf '%s\n' "$archive" "$deb"
