#!/usr/bin/env bash
# Installs the build into a fresh temporary prefix, lists what landed there,
# and fails unless it is exactly the program and the other expected files
# (paths under the prefix), or when the installed program does not run.
# Usage: scripts/check-install.sh CMAKE BUILD_DIR PROGRAM [EXPECTED_FILE...]
set -euo pipefail
cmake=${1:?cmake}
build_dir=${2:?build directory}
program=${3:?program}
shift 2 # what is left is the program and the other expected files

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build_dir" --prefix "$prefix" >/dev/null

installed=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
expected=$(printf '%s\n' "$@" | LC_ALL=C sort)
echo "Installed under the prefix:"
echo "$installed"

status=0
if [[ $installed != "$expected" ]]; then
    echo "Expected otherwise (- expected, + installed):" >&2
    diff <(echo "$expected") <(echo "$installed") | grep '^[<>]' | sed 's/^</-/; s/^>/+/' >&2
    status=1
fi
if ! "$prefix/$program" --version >/dev/null; then
    echo "The installed program does not answer --version" >&2
    status=1
fi
exit $status
