#!/usr/bin/env bash
# The README's key table lists exactly the keys of the program's key table
# (app/KeyHelp.h), in its order and with its words.
#
#   tests/readme_keys_test.sh SOURCE-DIR
set -u
source_dir="${1:?usage: $0 SOURCE-DIR}"
table="$source_dir/app/KeyHelp.h"
readme="$source_dir/README.md"

# "keys|action" a line, from the entries of the program's table.
program_keys="$(grep -o '{QT_TRANSLATE_NOOP("KeyHelp", "[^"]*"), QT_TRANSLATE_NOOP("KeyHelp", "[^"]*")}' "$table" |
    sed -E 's/^\{QT_TRANSLATE_NOOP\("KeyHelp", "([^"]*)"\), QT_TRANSLATE_NOOP\("KeyHelp", "([^"]*)"\)\}$/\1|\2/')"
# The same from the rows of the table under the README's "Keys" heading,
# past its header and rule.
readme_keys="$(awk '
    /^## / { inside = ($0 == "## Keys") ; next }
    inside && /^\|/ {
        if (++row <= 2) next
        n = split($0, cells, "|")
        key = cells[2]; action = cells[3]
        gsub(/^ +| +$/, "", key); gsub(/^ +| +$/, "", action)
        gsub(/`/, "", key)
        print key "|" action
    }' "$readme")"

if [[ -z "$program_keys" ]]; then
    echo "FAIL: found no keys in $table" >&2
    exit 1
fi
if [[ "$program_keys" != "$readme_keys" ]]; then
    echo "FAIL: the README's key table differs from app/KeyHelp.h (< program, > README):" >&2
    diff <(echo "$program_keys") <(echo "$readme_keys") >&2
    exit 1
fi
echo "README lists the $(wc -l <<<"$program_keys") keys of app/KeyHelp.h"
