#!/usr/bin/env bash
# Sets up and builds Tarnwick if needed, then runs every test; exits non-zero on any failure.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$repo/scripts/setup.sh" "$repo/build"
cd "$repo/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600
