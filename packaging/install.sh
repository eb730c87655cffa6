#!/usr/bin/env bash
# Installs the folder that this script stands in for the user who runs it, below ~/.local.
set -euo pipefail

source=$(dirname "$(readlink -f "$0")")
folder=$HOME/.local/lib/keldora
commands=$HOME/.local/bin
share=$HOME/.local/share
[[ ${XDG_DATA_HOME:-} != /* ]] || share=$XDG_DATA_HOME

check_libraries() {
    local missing
    missing=$(ldd "$source"/keldora* | awk '/=> not found/ { print "  " $1 }' | sort -u)
    [[ -z $missing ]] || {
        printf 'Keldora needs libraries that this system lacks:\n%s\n' "$missing" >&2
        exit 1
    }
}

# The version that is there already goes only once the new one has been copied whole.
place_folder() {
    mkdir -p "${folder%/*}"
    staging=$(mktemp -d "${folder%/*}/.keldora-install.XXXXXX")
    trap 'rm -rf "$staging"' EXIT
    cp -R "$source" "$staging/new"
    [[ ! -e $folder ]] || mv "$folder" "$staging/old"
    mv "$staging/new" "$folder"
}

# A path as a word of an Exec line. Quoted only where it must be, as xdg-open can't read quotes.
exec_word() {
    if [[ $1 =~ ^[[:alnum:]/._-]+$ ]]; then
        echo "$1"
    else
        sed -e 's/\\/\\\\\\\\/g' -e 's/["`$]/\\\\&/g' -e 's/%/%%/g' -e 's/.*/"&"/' <<<"$1"
    fi
}

# The entries name the programs in full, because a desktop's PATH often lacks ~/.local/bin.
join_desktop() {
    mkdir -p "$share/applications" "${XDG_CONFIG_HOME:-$HOME/.config}"
    for entry in "$folder"/share/applications/*.desktop; do
        while IFS= read -r line; do
            [[ ! $line =~ ^Exec=([^ ]+)(.*) ]] || line=Exec=$(exec_word "$folder/${BASH_REMATCH[1]}")${BASH_REMATCH[2]}
            printf '%s\n' "$line"
        done <"$entry" >"$share/applications/${entry##*/}"
    done
    cp -R "$folder/share/icons" "$folder/share/man" "$share"
    touch "$share/icons/hicolor" # Makes a cache of the icons count as stale.

    ! command -v update-desktop-database >/dev/null || update-desktop-database --quiet "$share/applications"
    xdg-mime default app.keldora.desktop x-scheme-handler/keldora
}

check_libraries
place_folder
mkdir -p "$commands"
# Only Keldora runs its helper, from its own folder; an older install put it on PATH too.
ln -sf "$folder"/keldora "$folder"/keldora-widget "$commands"
[[ $(readlink "$commands/keldora-helper") != "$folder/keldora-helper" ]] || rm "$commands/keldora-helper"
join_desktop

echo "Keldora is installed in $folder, and in your desktop's menu."
[[ :$PATH: == *:"$commands":* ]] || echo "To start it from a terminal, add $commands to your PATH."
