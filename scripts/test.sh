#!/usr/bin/env bash
# Sets up and builds Tarnwick if needed, then runs every test; exits non-zero on any failure.
# Usage: scripts/test.sh [--sanitize]
# With --sanitize everything is built in build-sanitize/ with AddressSanitizer
# and UndefinedBehaviorSanitizer, and the tests run there.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

sanitize=()
build_dir=$repo/build
if [[ ${1-} == --sanitize ]]; then
    sanitize=(--sanitize)
    build_dir=$repo/build-sanitize
elif (($#)); then
    echo "Usage: scripts/test.sh [--sanitize]" >&2
    exit 2
fi

# Layers: only app/ and the window glue, the */Window*.cpp files, know the
# window. (Tests and benchmarks drive windows and may include it too.)
offenders=$(find "$repo" \( -path "$repo/build*" -o -path "$repo/node_modules" -o -path "$repo/.git" \
                            -o -path "$repo/app" -o -path "$repo/tests" -o -path "$repo/bench" \) -prune \
                 -o \( -name '*.h' -o -name '*.cpp' \) ! -name 'Window*.cpp' -print0 \
            | xargs -0 grep -l '#include[[:space:]]*"app/Window.h"' || true)
if [[ -n $offenders ]]; then
    echo "Layering check failed: only files in app/ and files named Window*.cpp may include app/Window.h." >&2
    echo "Move the window code of these files into a Window*.cpp file of their folder:" >&2
    echo "${offenders//$repo\//  }" >&2
    exit 1
fi

"$repo/scripts/setup.sh" "${sanitize[@]}" "$build_dir"
cd "$build_dir"
if ((${#sanitize[@]})); then
    # Undefined behaviour ends the test; the report says how it got there.
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
fi
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600
