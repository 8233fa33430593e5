#!/usr/bin/env bash
# Shared set-up for run.sh and test.sh: installs what is missing, then configures and builds.
# Usage: scripts/setup.sh [--sanitize] BUILD_DIR [TARGET...]
# With --sanitize the build has AddressSanitizer and UndefinedBehaviorSanitizer
# and debugging information; give it a folder of its own.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
configuration=(-DCMAKE_BUILD_TYPE=Release)
if [[ ${1-} == --sanitize ]]; then
    configuration=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_SANITIZE=ON)
    shift
fi
build_dir=${1:?build directory}
shift

# The second line: the desktop entry's media types come from the shared MIME
# database, the manual page from help2man, and the tests run the validators
# of the desktop entry and the AppStream metadata and man.
packages=(g++ cmake make qt6-base-dev qt6-declarative-dev libgl-dev libicu-dev libpcre2-dev nodejs npm fonts-dejavu-core
          shared-mime-info help2man desktop-file-utils appstream man-db)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
# A Node.js installed outside Debian's packages is good enough.
if command -v node >/dev/null && command -v npm >/dev/null; then
    filtered=()
    for package in "${missing[@]}"; do
        [[ $package == nodejs || $package == npm ]] || filtered+=("$package")
    done
    missing=("${filtered[@]}")
fi

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cd "$repo"
lock_sum=$(sha256sum package-lock.json | cut -d' ' -f1)
stamp=node_modules/.tarnwick-lock
if [[ ! -f $stamp || $(cat "$stamp") != "$lock_sum" ]]; then
    npm ci --no-audit --no-fund --loglevel=error
    echo "$lock_sum" > "$stamp"
fi

if [[ ! -f $build_dir/CMakeCache.txt ]]; then
    cmake -S "$repo" -B "$build_dir" "${configuration[@]}"
fi
targets=()
(($#)) && targets=(--target "$@")
cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}"
