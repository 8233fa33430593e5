#!/usr/bin/env bash
# Sets up and builds Tarnwick if needed, then starts it with the given files.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The manual page too, so that the build can be installed as the README says.
"$repo/scripts/setup.sh" "$repo/build" tarnwick manual_page
exec "$repo/build/tarnwick" "$@"
