#!/usr/bin/env bash
# Checks that every include of our code points down the layers, and fails
# with the offending includes when one does not.
# Usage: scripts/check-layers.sh [--graph]
# With --graph it also prints which layer includes which, as the code has it.
#
# A file belongs to the layer of its folder, except the window glue: files
# named Window* in any folder belong with app/, which wires everything
# together. Tests and benchmarks drive every layer and are not checked.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The rule: the layers each layer may include, besides its own.
declare -A may_include=(
    [settings]=""
    [languages]="settings"
    [syntax]="settings languages"
    [editor]="settings languages syntax"
    [search]="settings languages syntax editor"
    [documents]="settings languages syntax editor"
    [app]="settings languages syntax editor search documents"
)
# Bottom to top, for printing.
order=(settings languages syntax editor search documents app)

layer_of() {
    local path=$1
    local folder=${path%%/*}
    local name=${path##*/}
    if [[ $name == Window* ]]; then
        echo app
    else
        echo "$folder"
    fi
}

allows() {
    local from=$1 to=$2 allowed
    [[ $from == "$to" ]] && return 0
    for allowed in ${may_include[$from]}; do
        [[ $allowed == "$to" ]] && return 0
    done
    return 1
}

sources() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files --cached --others --exclude-standard -- "${order[@]/%//*.h}" "${order[@]/%//*.cpp}"
    else
        find "${order[@]}" -name '*.h' -o -name '*.cpp'
    fi
}

declare -A edges=()
offences=()
cd "$repo"
while IFS= read -r file; do
    from=$(layer_of "$file")
    while IFS=: read -r line included; do
        to=$(layer_of "$included")
        [[ -v "may_include[$to]" ]] || continue
        [[ $from == "$to" ]] || edges["$from $to"]=1
        allows "$from" "$to" || offences+=("$file:$line: includes \"$included\" ($from/ may not include $to/)")
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" \
             | sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/' || true)
done < <(sources)

if [[ ${1-} == --graph ]]; then
    for from in "${order[@]}"; do
        uses=()
        for to in "${order[@]}"; do
            [[ -v "edges[$from $to]" ]] && uses+=("$to")
        done
        printf '%-10s -> %s\n' "$from" "${uses[*]:-(nothing)}"
    done
fi

if ((${#offences[@]})); then
    echo "Layering check failed: an include points up or sideways (see the table in scripts/check-layers.sh):" >&2
    printf '  %s\n' "${offences[@]}" >&2
    exit 1
fi
