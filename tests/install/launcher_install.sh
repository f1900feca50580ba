#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# launcher_install.sh SOURCE: on a fresh copy of SOURCE, `./wirebox install` with no prefix
# installs into ~/.local without root; `uninstall` takes away every file it put there that is
# as installed, and the folders it made that are left empty, but keeps an edited menu entry and
# a folder that was there before; `package` writes a hardened .deb into the caller's folder,
# prints its path, and its menu entries start the programs where the package puts them.
set -uo pipefail
# shellcheck source=../support/fresh_checkout.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/fresh_checkout.sh"

source_dir=$1
fresh_checkout "$source_dir" launcher-install
mkdir -p "$scratch/caller" "$scratch/home"

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

export HOME="$scratch/home" CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-4}"
local_dir="$HOME/.local"
cd "$scratch/caller" || exit 1
# There before the install, as on many desktops: it stays.
mkdir -p "$local_dir/bin"
if ! "$checkout/wirebox" install >out 2>err; then
    fail "install failed: $(cat err)"
fi
grep -q "installed .* into $local_dir/bin" out || fail "install did not say where: $(cat out)"
grep -q "$local_dir/bin is not on your PATH" out || fail "install did not say that bin/ is off PATH"
for file in bin/boxmove share/applications/boxmove.desktop share/man/man1/boxmove.1.gz \
    share/icons/hicolor/48x48/apps/boxmove.png; do
    [ -f "$local_dir/$file" ] || fail "install left out $file"
done
if [ -e "$checkout/build" ] || [ ! -d "$checkout/build-run" ]; then
    fail "install did not build the optimised programs alone, in build-run/"
fi
printf 'M ' | WIREBOX_DISPLAY=headless "$local_dir/bin/boxmove" || fail "the installed boxmove failed"
# From the menu, at a login where ~/.local/bin is not on PATH yet; the fourth picture is the
# one after space.
env -i HOME="$HOME" PATH=/usr/bin:/bin WIREBOX_DISPLAY=headless WIREBOX_KEYS='Right space' \
    WIREBOX_SNAPSHOTS="$scratch/menu" gio launch "$local_dir/share/applications/boxmove.desktop" ||
    fail "gio could not launch boxmove.desktop"
for _ in $(seq 600); do
    [ -e "$scratch/menu/00000004.png" ] && break
    sleep 0.1
done
[ -e "$scratch/menu/00000004.png" ] || fail "boxmove started from its menu entry showed no picture after space"

edited="$local_dir/share/applications/boxmove.desktop"
echo 'Name[de]=boxmove' >>"$edited"
# The checkout moves on and is built again after the install; what was installed is still
# known as such.
echo '.\" a later version' >>"$checkout/packaging/man/boxmove.1"
cmake --build "$checkout/build-run" >/dev/null || fail "the rebuild after the install failed"
if ! "$checkout/wirebox" uninstall >out 2>err; then
    fail "uninstall failed: $(cat err)"
fi
grep -qF "kept \"$edited\": it is not as installed" out || fail "uninstall did not say it kept $edited"
# update-desktop-database's cache stays beside the entry it kept.
left="$(cd "$local_dir" && find . ! -name mimeinfo.cache | sort | tr '\n' ' ')"
[ "$left" = ". ./bin ./share ./share/applications ./share/applications/boxmove.desktop " ] ||
    fail "uninstall left $left, not the folder that was there, the edited entry and its folders"

if ! deb="$("$checkout/wirebox" package 2>err)"; then
    fail "package failed: $(cat err)"
fi
[ "$deb" = "$scratch/caller/wirebox_$(sed -n 's/^project(wirebox VERSION \([0-9.]*\).*/\1/p' \
    "$checkout/CMakeLists.txt")_$(dpkg --print-architecture).deb" ] ||
    fail "package printed \"$deb\", not the .deb in the caller's folder"
[ -f "$deb" ] || fail "no package at \"$deb\""
mkdir -p "$scratch/deb"
dpkg-deb -x "$deb" "$scratch/deb" || fail "the package does not unpack"
grep -qx 'Exec=/usr/bin/boxmove' "$scratch/deb/usr/share/applications/boxmove.desktop" ||
    fail "the package's boxmove.desktop does not start /usr/bin/boxmove"
# Debian's hardening: bind-now, and the fortified variants of the C library's functions.
binary="$scratch/deb/usr/bin/boxmove"
[[ $(readelf -d "$binary") =~ FLAGS_1[^$'\n']*NOW ]] || fail "boxmove is not bound now"
[[ $(readelf --dyn-syms -W "$binary") =~ __[a-z]+_chk@ ]] || fail "boxmove calls no fortified function"
depends="$(dpkg-deb -f "$deb" Depends 2>&1)"
[[ $depends == *libsdl2-2.0-0* && $depends == *libchafa0* ]] ||
    fail "the package's dependencies do not name SDL2 and chafa: $depends"
exit "$failed"
