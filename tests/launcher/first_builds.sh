#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# first_builds.sh SOURCE: two first calls of the launcher at once, on a fresh copy of SOURCE,
# each from a folder of its own with a relative snapshot directory. Both must build (one waits
# for the other), run in their caller's folder, build no test, and a later call must print
# nothing but the program's own output; a broken source shows the compiler's message.
set -uo pipefail
# shellcheck source=../support/fresh_checkout.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/fresh_checkout.sh"

source_dir=$1
fresh_checkout "$source_dir" first-builds
mkdir -p "$scratch/one" "$scratch/two"

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

export WIREBOX_DISPLAY=headless WIREBOX_SNAPSHOTS=shots
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-4}"
pids=()
for caller in one two; do
    (cd "$scratch/$caller" && printf 'M ' | "$checkout/wirebox" boxmove >out 2>err) &
    pids+=($!)
done
for i in 0 1; do
    wait "${pids[$i]}" || fail "call $((i + 1)) ended with status $?"
done
for caller in one two; do
    if ! compgen -G "$scratch/$caller/shots/*.png" >/dev/null; then
        fail "no snapshots in the caller's folder $caller/shots"
        sed 's/^/  /' "$scratch/$caller/err"
    fi
done
if [ -e "$checkout/shots" ]; then
    fail "snapshots landed in the checkout"
fi
if [ -e "$checkout/build" ] || compgen -G "$checkout/build-run/bin/*_tests" >/dev/null; then
    fail "running a program built tests"
fi

# The package list is asked for only where a missing package can be the reason: not on a start
# with nothing to rebuild, but after a failed build.
mkdir -p "$scratch/spy"
cat >"$scratch/spy/dpkg-query" <<SPY
#!/bin/sh
echo called >>"$scratch/dpkg-query-calls"
exec $(command -v dpkg-query || echo false) "\$@"
SPY
chmod +x "$scratch/spy/dpkg-query"
export PATH="$scratch/spy:$PATH"

(cd "$scratch/one" && printf ' ' | "$checkout/wirebox" boxmove >out 2>err) || fail "the third call failed"
if [ -s "$scratch/one/err" ]; then
    fail "with nothing to rebuild, the launcher said: $(cat "$scratch/one/err")"
fi
[ ! -e "$scratch/dpkg-query-calls" ] || fail "a start with nothing to rebuild looked up the packages"

echo 'int broken = ;' >>"$checkout/boxmove/main.cpp"
status=0
(cd "$scratch/one" && printf ' ' | "$checkout/wirebox" boxmove >out 2>err) || status=$?
[ "$status" -ne 0 ] || fail "a broken source built"
grep -q 'main.cpp.*error' "$scratch/one/err" || fail "no compiler message: $(cat "$scratch/one/err")"
grep -q '^wirebox: building build-run/ failed' "$scratch/one/err" || fail "no word of the failure"
[ "$(grep -c '^wirebox: building build-run/ …' "$scratch/one/err")" -eq 1 ] ||
    fail "the build was announced other than once: $(cat "$scratch/one/err")"
if command -v apt-get >/dev/null && [ ! -e "$scratch/dpkg-query-calls" ]; then
    fail "a failed build did not look up the packages"
fi
exit "$failed"
