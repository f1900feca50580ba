# shellcheck shell=bash
# Sourced by the shell tests that run the launcher on a tree of their own.

# fresh_checkout SOURCE NAME: sets `scratch`, a new folder removed when the script exits, and
# `checkout` in it, a copy of SOURCE as a user gets it: no builds, repository, node modules or
# packages made from it.
fresh_checkout() {
    scratch="$(mktemp -d "${TMPDIR:-/tmp}/wirebox-$2.XXXXXX")" || exit 1
    trap 'rm -rf "$scratch"' EXIT
    checkout="$scratch/checkout"
    mkdir -p "$checkout"
    tar -C "$1" -c --exclude='./build*' --exclude=./.git --exclude=node_modules \
        --exclude='./wirebox_*.deb' . | tar -x -C "$checkout"
}
