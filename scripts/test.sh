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

# Includes point down the layers, as the table in the script says.
"$repo/scripts/check-layers.sh"
"$repo/scripts/setup.sh" "${sanitize[@]}" "$build_dir"
cd "$build_dir"
if ((${#sanitize[@]})); then
    # Undefined behaviour ends the test; the report says how it got there.
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
fi
# The suites are independent processes, each with settings of its own, and
# run side by side, one per core.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 --parallel "$(nproc)"
