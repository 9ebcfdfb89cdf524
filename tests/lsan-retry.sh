#!/bin/bash
# Runs one test command of the sanitized tree. LeakSanitizer's exit check runs in a tracer thread
# of its own that now and then crashes on a loaded machine ("Tracer caught signal 11") before it
# has looked at anything; the test itself had passed, and no leak check was made. Only that
# failure is run again (up to three more times, as a loaded machine can repeat it), so that the
# check is made; every other failure stands as it is.
err=$(mktemp)
trap 'rm -f "$err"' EXIT
tracer_crashed() {
    grep -q "Tracer caught signal" "$err" && grep -q "LeakSanitizer has encountered a fatal error" "$err"
}
"$@" 2> >(tee "$err" >&2)
rc=$?
wait $! 2>/dev/null
for attempt in 1 2 3; do
    if [ $rc -eq 0 ] || ! tracer_crashed; then exit $rc; fi
    echo "lsan-retry: LeakSanitizer's tracer crashed before its check; running the test again ($attempt of 3)" >&2
    "$@" 2> >(tee "$err" >&2)
    rc=$?
    wait $! 2>/dev/null
done
exit $rc
