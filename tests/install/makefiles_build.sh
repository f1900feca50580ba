#!/usr/bin/env bash
# makefiles_build.sh SOURCE: the build a packager types, with CMake's default generator (Unix
# Makefiles, also debhelper's) and the project's addresses set: it builds, installs into a
# prefix and under DESTDIR, the menu entries name the program where each install puts it, and the
# metainfo with every address still passes the validator.
set -uo pipefail

source_dir=$1
scratch="$(mktemp -d "${TMPDIR:-/tmp}/wirebox-makefiles.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
build="$scratch/build"

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# run LOG COMMAND...: COMMAND's output only when it fails.
run() {
    local log=$1
    shift
    "$@" >"$scratch/$log" 2>&1 || {
        tail -n 40 "$scratch/$log"
        fail "$* failed"
        exit 1
    }
}

export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-4}"
run configure.log env -u CMAKE_GENERATOR cmake -S "$source_dir" -B "$build" -DWIREBOX_TESTS=OFF \
    -DWIREBOX_HOMEPAGE=https://wirebox.github.io/ -DWIREBOX_CONTACT=teachers@wirebox.github.io \
    -DWIREBOX_SCREENSHOTS_URL=https://wirebox.github.io/screenshots/
grep -q '^CMAKE_GENERATOR:INTERNAL=Unix Makefiles$' "$build/CMakeCache.txt" ||
    fail "the default generator here is not Unix Makefiles"
run build.log cmake --build "$build"
# A prefix relative to where the install runs, as people type it.
cd "$scratch" || exit 1
run install.log cmake --install build --prefix prefix
run destdir.log env DESTDIR="$scratch/stage" cmake --install "$build" --prefix /usr

for p in cuberot boxgrow boxscale boxfaces boxmove; do
    for root in "$scratch/prefix" "$scratch/stage/usr"; do
        for file in "bin/$p" "share/man/man1/$p.1.gz" "share/icons/hicolor/48x48/apps/$p.png"; do
            [ -f "$root/$file" ] || fail "${root#"$scratch/"}/$file was not installed"
        done
    done
    grep -qx "Exec=/usr/bin/$p" "$scratch/stage/usr/share/applications/$p.desktop" ||
        fail "under DESTDIR, $p.desktop does not start /usr/bin/$p"
    grep -qx "Exec=$scratch/prefix/bin/$p" "$scratch/prefix/share/applications/$p.desktop" ||
        fail "installed into a relative prefix, $p.desktop does not start $p by its full path"
    # The pictures published for the metainfo's screenshots: 1400 x 1050 PNGs.
    header="$(od -An -tx1 -N24 "$build/packaging/screenshots/$p.png" | tr -d ' \n')"
    printf -v want '89504e470d0a1a0a0000000d49484452%08x%08x' 1400 1050
    [ "$header" = "$want" ] || fail "the screenshot of $p is not a 1400 x 1050 PNG"
done

metainfo="$scratch/prefix/share/metainfo/io.github.wirebox.wirebox.metainfo.xml"
for element in '<url type="homepage">https://wirebox.github.io/</url>' \
    '<update_contact>teachers@wirebox.github.io</update_contact>' \
    '>https://wirebox.github.io/screenshots/cuberot.png</image>'; do
    grep -qF "$element" "$metainfo" || fail "the metainfo has no $element"
done
if ! appstreamcli validate --pedantic --no-net "$metainfo" >"$scratch/appstream.log" 2>&1 ||
    grep -q '^[EWIP]: ' "$scratch/appstream.log"; then
    cat "$scratch/appstream.log"
    fail "appstreamcli validate --pedantic, with the addresses set"
fi
grep -qx 'Source: https://wirebox.github.io/' "$scratch/prefix/share/doc/wirebox/copyright" ||
    fail "the copyright file does not name the home page"
exit "$failed"
