#!/usr/bin/env bash
# The README's key table lists exactly the rows of the program's input table
# (scene/InputTable.h), in its order and with its words; the manual's KEYS
# section lists the same keys, in the same order, in fuller words.
#
#   tests/readme_keys_test.sh SOURCE-DIR
set -u
source_dir="${1:?usage: $0 SOURCE-DIR}"
table="$source_dir/scene/InputTable.h"
readme="$source_dir/README.md"

# "keys|action" a line, from the entries of the program's table.
program_keys="$(grep -o '{QT_TRANSLATE_NOOP("Controls", "[^"]*"), QT_TRANSLATE_NOOP("Controls", "[^"]*")' "$table" |
    sed -E 's/^\{QT_TRANSLATE_NOOP\("Controls", "([^"]*)"\), QT_TRANSLATE_NOOP\("Controls", "([^"]*)"\)$/\1|\2/')"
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
    echo "FAIL: the README's key table differs from scene/InputTable.h (< program, > README):" >&2
    diff <(echo "$program_keys") <(echo "$readme_keys") >&2
    exit 1
fi

# The keys of the manual's source: the line after each .TP in the KEYS
# section, read as the font request does: .B joins its words with spaces,
# .BR its arguments without ('.BR A " / " D' is A / D).
manual="$source_dir/data/mavle.6.in"
manual_keys="$(awk '
    /^\.SH / { inside = ($0 == ".SH KEYS"); next }
    inside && /^\.TP/ { take = 1; next }
    inside && take {
        take = 0
        request = $1
        line = substr($0, length(request) + 2)
        gsub(/\\-/, "-", line)
        if (request == ".B") { print line; next }
        out = ""
        while (length(line) > 0) {
            if (match(line, /^"[^"]*"/) || match(line, /^[^ "]+/)) {
                word = substr(line, RSTART, RLENGTH)
                gsub(/"/, "", word)
                out = out word
                line = substr(line, RLENGTH + 1)
            }
            sub(/^ +/, "", line)
        }
        print out
    }' "$manual")"
table_keys="$(cut -d'|' -f1 <<<"$program_keys")"
if [[ "$table_keys" != "$manual_keys" ]]; then
    echo "FAIL: the manual's keys differ from scene/InputTable.h (< program, > manual):" >&2
    diff <(echo "$table_keys") <(echo "$manual_keys") >&2
    exit 1
fi
echo "README and manual list the $(wc -l <<<"$program_keys") rows of scene/InputTable.h"
