#!/usr/bin/env bash
# Checks, on the compiled objects, that no logic file uses a symbol that app/
# or the window glue defines: the layers hold for what is linked, not only for
# what is included.
# Usage: scripts/check-links.sh OBJECT...  (the objects of the core library)
set -euo pipefail

glue=()
logic=()
for object in "$@"; do
    case $object in
        */app/* | */Window*) glue+=("$object") ;;
        */settings/* | */languages/* | */syntax/* | */editor/* | */search/* | */documents/*) logic+=("$object") ;;
    esac
done
if ((${#glue[@]} == 0 || ${#logic[@]} == 0)); then
    echo "check-links: expected objects of app/ and of the logic folders" >&2
    exit 2
fi

# Strong definitions only: inline functions and templates that several
# objects emit are nobody's in particular.
defined=$(mktemp)
trap 'rm -f "$defined"' EXIT
nm --defined-only "${glue[@]}" | awk 'NF == 3 && $2 ~ /^[TDBR]$/ { print $3 }' | sort -u > "$defined"

status=0
for object in "${logic[@]}"; do
    used=$(nm --undefined-only "$object" | awk '{ print $NF }' | sort -u | comm -12 - "$defined")
    if [[ -n $used ]]; then
        echo "${object}: uses what the window layer defines:" >&2
        c++filt <<< "$used" | sed 's/^/  /' >&2
        status=1
    fi
done
exit $status
