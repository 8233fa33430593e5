#!/usr/bin/env bash
# Sets up and builds Tarnwick if needed, then starts it with the given files.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$repo/scripts/setup.sh" "$repo/build" tarnwick
exec "$repo/build/tarnwick" "$@"
