#!/usr/bin/env bash
# Renders the manual page as `man -l` shows it and fails on any warning of
# the formatter, or when the page does not name the program, its version and
# every option that the program's --help lists.
# Usage: scripts/check-manual-page.sh PROGRAM PAGE
set -euo pipefail
program=${1:?program}
page=${2:?manual page}

warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT
# The formatter's hyphens and minus signs read as the ASCII hyphen-minus.
rendered=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>"$warnings" | LC_ALL=C sed 's/\xe2\x80\x90/-/g; s/\xe2\x88\x92/-/g')
status=0
if [[ -s $warnings ]]; then
    echo "man warns about $page:" >&2
    cat "$warnings" >&2
    status=1
fi

expect() {
    local what=$1 text=$2
    if ! grep -qF -- "$text" <<<"$rendered"; then
        echo "The page lacks $what: $text" >&2
        status=1
    fi
}

expect "the program's name line" "tarnwick - "
expect "the version" "$("$program" --version)"
expect "the synopsis" "$("$program" --help | sed -n 's/^Usage: //p')"
options=$("$program" --help | grep -oE -- '(^|[ ,])--?[a-z][a-z-]*' | tr -d ' ,')
[[ -n $options ]] || { echo "--help lists no options" >&2; exit 1; }
while IFS= read -r option; do
    expect "an option of --help" "$option"
done <<<"$options"

if ((status == 0)); then
    echo "The manual page renders without warnings and names:" $options
fi
exit $status
