#!/usr/bin/env bash
# Sets up and builds Tarnwick if needed, then runs every test; exits non-zero on any failure.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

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

"$repo/scripts/setup.sh" "$repo/build"
cd "$repo/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600
