#!/bin/bash
# Runs one test command of the sanitized tree. LeakSanitizer's exit check runs in a tracer thread
# of its own that now and then crashes on a loaded machine ("Tracer caught signal 11") before it
# has looked at anything; the test itself had passed, and no leak check was made. Only that
# failure is run once more, so that the check is made; every other failure stands as it is.
err=$(mktemp)
trap 'rm -f "$err"' EXIT
"$@" 2> >(tee "$err" >&2)
rc=$?
wait $! 2>/dev/null
if [ $rc -ne 0 ] && grep -q "Tracer caught signal" "$err" && grep -q "LeakSanitizer has encountered a fatal error" "$err"; then
    echo "lsan-retry: LeakSanitizer's tracer crashed before its check; running the test once more" >&2
    "$@"
    exit $?
fi
exit $rc
