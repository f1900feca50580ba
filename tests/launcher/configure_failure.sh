#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# configure_failure.sh SOURCE: a configure that cannot find a library shows cmake's own reason and
# names what to install: the Debian package, or on a system without apt the usual names of
# everything the programs need.
set -uo pipefail
# shellcheck source=../support/fresh_checkout.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/fresh_checkout.sh"

source_dir=$1
fresh_checkout "$source_dir" configure
mkdir -p "$scratch/no-apt"

failed=0
# expect WHAT TEXT FILE: FILE holds TEXT.
expect() {
    if ! grep -qF -- "$2" "$3"; then
        echo "FAIL: $1: no \"$2\" in:"
        sed 's/^/  /' "$3"
        failed=1
    fi
}

# No pkg-config module can be found, so the first one asked for, libchafa, is missing.
export PKG_CONFIG_LIBDIR="$scratch/nothing"
status=0
"$checkout/wirebox" boxmove </dev/null >/dev/null 2>"$scratch/err" || status=$?
[ "$status" -eq 1 ] || { echo "FAIL: status $status, not 1"; failed=1; }
expect "cmake's reason" "'chafa'" "$scratch/err"
expect "cmake's error" "CMake Error" "$scratch/err"
expect "cmake's own word of what to install" "chafa was not found: install libchafa-dev" \
    "$scratch/err"
if command -v apt-get >/dev/null; then
    expect "the package" "install libchafa-dev" "$scratch/err"
fi

# The same without apt: every tool but apt-get and dpkg-query.
for tool in /usr/bin/* /bin/*; do
    case "${tool##*/}" in
        apt-get | dpkg-query) ;;
        *) [ -e "$scratch/no-apt/${tool##*/}" ] || ln -s "$tool" "$scratch/no-apt/${tool##*/}" ;;
    esac
done
rm -rf "$checkout/build-run"
PATH="$scratch/no-apt" "$checkout/wirebox" boxmove </dev/null >/dev/null 2>"$scratch/err"
expect "the library by its usual name" "install libchafa (chafa)" "$scratch/err"
expect "the list of what is needed" "SDL2" "$scratch/err"
expect "the list of what is needed" "the console fonts Uni2-VGA8 and Uni2-VGA14" "$scratch/err"
exit "$failed"
