#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# first_builds.sh SOURCE: two first calls of the launcher at once, on a fresh copy of SOURCE,
# each from a folder of its own with a relative snapshot directory. Both must build (one waits
# for the other), run in their caller's folder, build no test, and a later call must print
# nothing but the program's own output.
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

(cd "$scratch/one" && printf ' ' | "$checkout/wirebox" boxmove >out 2>err) || fail "the third call failed"
if [ -s "$scratch/one/err" ]; then
    fail "with nothing to rebuild, the launcher said: $(cat "$scratch/one/err")"
fi
exit "$failed"
