#!/usr/bin/env bash
# install_test.sh BUILD SOURCE: `cmake --install BUILD` into a scratch prefix needs no root,
# puts every file where the desktop and man look for it, names no address the project has not
# set, the menu entries start their programs without PATH, and the installed cuberot runs
# headless with the checkout and the build hidden, giving the pictures of docs/.
set -uo pipefail

build=$1
source=$2
scratch="$(mktemp -d "${TMPDIR:-/tmp}/wirebox-install.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
# The characters a menu entry must quote, in the prefix its Exec= names.
prefix="$scratch/a prefix's \$dir"

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

for tool in desktop-file-validate appstreamcli man lexgrog gio; do
    command -v "$tool" >/dev/null ||
        fail "$tool is missing (desktop-file-utils, appstream, man-db, libglib2.0-bin)"
done
[ "$failed" -eq 0 ] || exit 1

if ! cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log"
    fail "cmake --install failed"
    exit 1
fi

programs=(cuberot boxgrow boxscale boxfaces boxmove)
# With the record the uninstall reads, and the menu's cache made again.
expected=(share/doc/wirebox/copyright share/doc/wirebox/changelog.gz share/man/man7/wirebox.7.gz
    share/doc/wirebox/installed-files share/doc/wirebox/installed-folders
    share/applications/mimeinfo.cache)
for p in "${programs[@]}"; do
    expected+=("bin/$p" "share/applications/$p.desktop" "share/man/man1/$p.1.gz")
    for size in 48 128 256; do
        expected+=("share/icons/hicolor/${size}x${size}/apps/$p.png")
    done
done
metainfo=("$prefix"/share/metainfo/*.metainfo.xml)
if [ ${#metainfo[@]} -ne 1 ] || [ ! -f "${metainfo[0]}" ]; then
    fail "not one metainfo file: ${metainfo[*]}"
fi
expected+=("${metainfo[0]#"$prefix/"}")
# The displays' modules, in the library folder of this system (lib, lib64, lib/<triplet>).
modules=("$prefix"/lib*/wirebox/displays/window.so "$prefix"/lib*/*/wirebox/displays/window.so)
for module in "${modules[@]}"; do
    [ -f "$module" ] && expected+=("${module#"$prefix/"}" "$(dirname "${module#"$prefix/"}")/terminal.so")
done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f | sed 's|^\./||' | sort) ||
    fail "the installed files differ from the expected ones (< expected, > installed)"

for p in "${programs[@]}"; do
    [ -x "$prefix/bin/$p" ] || fail "bin/$p is not executable"
    entry="$prefix/share/applications/$p.desktop"
    complaints="$(desktop-file-validate "$entry" 2>&1)"
    [ -z "$complaints" ] || fail "desktop-file-validate: $complaints"
    grep -q '^Comment\[ru\]=.' "$entry" || fail "$p.desktop has no Russian comment"
    for size in 48 128 256; do
        icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$p.png"
        # The PNG signature, then IHDR's width and height as big-endian words.
        header="$(od -An -tx1 -N24 "$icon" | tr -d ' \n')"
        printf -v want '89504e470d0a1a0a0000000d49484452%08x%08x' "$size" "$size"
        [ "$header" = "$want" ] || fail "$p's ${size}x${size} icon is not a ${size}x${size} PNG"
    done
    man_path="$(man -M "$prefix/share/man" -w "$p" 2>&1)"
    [ "$man_path" = "$prefix/share/man/man1/$p.1.gz" ] || fail "man -w $p gives \"$man_path\""
done
for page in "$prefix"/share/man/man*/*.gz; do
    lexgrog "$page" >/dev/null || fail "the NAME line of ${page#"$prefix/"} is not understood"
    warnings="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "${page#"$prefix/"}: $warnings"
done
# Not one remark, down to the pedantic ones.
if ! appstreamcli validate --pedantic --no-net "${metainfo[0]}" >"$scratch/appstream.log" 2>&1 ||
    grep -q '^[EWIP]: ' "$scratch/appstream.log"; then
    cat "$scratch/appstream.log"
    fail "appstreamcli validate --pedantic"
fi
# With no address set, none is made up.
placeholders="$(grep -rlI -e 'example\.' -e '@' "$prefix/share/metainfo" "$prefix/share/applications")"
[ -z "$placeholders" ] || fail "addresses nobody set, in: $placeholders"

# A menu entry, started as the desktop starts it (GLib's launcher reads Exec= with its quoting),
# with nothing of the prefix on PATH, shows what the program run by hand shows.
printf 'Right Up space' >"$scratch/keys"
mkdir -p "$scratch/by-hand" "$scratch/from-menu"
(cd "$scratch/by-hand" && WIREBOX_DISPLAY=headless WIREBOX_SNAPSHOTS=shots WIREBOX_KEYS="$(cat "$scratch/keys")" \
    "$prefix/bin/boxmove") || fail "boxmove by hand failed"
last="$(cd "$scratch/by-hand/shots" && find . -name '*.png' | sort | tail -n 1)"
if ! env -i HOME="$scratch" PATH=/usr/bin:/bin WIREBOX_DISPLAY=headless \
    WIREBOX_SNAPSHOTS="$scratch/from-menu" WIREBOX_KEYS="$(cat "$scratch/keys")" \
    gio launch "$prefix/share/applications/boxmove.desktop" >"$scratch/launch.log" 2>&1; then
    fail "the menu entry did not start: $(cat "$scratch/launch.log")"
fi
# The launcher does not wait for the program: its last picture is renamed into place whole.
for _ in $(seq 600); do
    [ -e "$scratch/from-menu/$last" ] && break
    sleep 0.1
done
diff -r "$scratch/by-hand/shots" "$scratch/from-menu" >/dev/null ||
    fail "the menu entry's boxmove did not show what boxmove by hand did"

# The installed program, from a folder of its own, with the checkout and the build hidden
# under empty file systems in a private mount namespace, where that can be made.
run_cuberot() {
    printf 'HHHHKKKKMM ' | (cd "$scratch/run" && WIREBOX_DISPLAY=headless WIREBOX_SNAPSHOTS=shots \
        "$@" "$prefix/bin/cuberot")
}
mkdir -p "$scratch/run"
cp "$source/docs/cuberot.png" "$scratch/expected.png"
# The build first: it is usually inside the checkout, which then hides it once more.
# shellcheck disable=SC2016 # expanded by the inner shell
hide='mount -t tmpfs none "$0" && mount -t tmpfs none "$1" && shift && exec "$@"'
if unshare --mount --map-root-user true 2>/dev/null; then
    run_cuberot unshare --mount --map-root-user sh -c "$hide" "$build" "$source" env
else
    echo "note: no private mount namespace here; the checkout stays visible"
    run_cuberot env
fi
status=$?
[ "$status" -eq 0 ] || fail "the installed cuberot ended with status $status"
count="$(find "$scratch/run/shots" -name '*.png' | wc -l)"
[ "$count" -eq 12 ] || fail "the installed cuberot took $count snapshots, not 12 (11 key waits and the end)"
cmp -s "$scratch/run/shots/00000011.png" "$scratch/expected.png" ||
    fail "the installed cuberot's eleventh picture is not docs/cuberot.png"

# The uninstall target's script takes everything away again, the folders the install made too,
# the prefix among them.
if ! cmake "-DPREFIX=$prefix" -P "$source/cmake/uninstall.cmake" >"$scratch/uninstall.log" 2>&1; then
    fail "the uninstall failed: $(cat "$scratch/uninstall.log")"
fi
[ ! -e "$prefix" ] || fail "the uninstall left $(cd "$prefix" && find . | tr '\n' ' ')"

# A prefix with nothing of ours in it: said so, not "removed".
cmake "-DPREFIX=$scratch/empty" "-DBUILD_DIR=$build" -P "$source/cmake/uninstall.cmake" \
    >"$scratch/uninstall.log" 2>&1 || fail "the uninstall of nothing failed: $(cat "$scratch/uninstall.log")"
grep -q "nothing of wirebox is installed in $scratch/empty; nothing was removed" "$scratch/uninstall.log" ||
    fail "the uninstall of nothing said: $(cat "$scratch/uninstall.log")"

# An install by a version that kept no record is held against what this build installs; of its
# folders only the one that is ours by name goes.
cmake --install "$build" --prefix "$prefix" --strip >/dev/null 2>&1 || fail "the second install failed"
rm -f "$prefix/share/doc/wirebox/installed-files" "$prefix/share/doc/wirebox/installed-folders"
if ! cmake "-DPREFIX=$prefix" "-DBUILD_DIR=$build" -P "$source/cmake/uninstall.cmake" \
    >"$scratch/uninstall.log" 2>&1; then
    fail "the uninstall without a record failed: $(cat "$scratch/uninstall.log")"
fi
left="$(cd "$prefix" && find . -type f ! -name mimeinfo.cache)"
[ -z "$left" ] || fail "the uninstall without a record left $left"
[ ! -e "$prefix/share/doc/wirebox" ] && [ -d "$prefix/share/man/man1" ] ||
    fail "the uninstall without a record took other folders than share/doc/wirebox, or not it"

exit "$failed"
