#!/usr/bin/env bash
# The README's key table lists exactly the rows of the program's key table,
# in its order and with its words, as `mavle --help` prints them from the
# keys bound at start (the action map over scene/InputTable.h); the manual's
# KEYS section lists the same keys, in the same order, in fuller words.
#
#   tests/readme_keys_test.sh SOURCE-DIR MAVLE
set -u
source_dir="${1:?usage: $0 SOURCE-DIR MAVLE}"
mavle="${2:?usage: $0 SOURCE-DIR MAVLE}"
readme="$source_dir/README.md"

# "keys|action" a line, from the program's own tables of the keys and the
# game controller: the indented lines under "Keys:" and "Game controller:";
# the keys are padded to one width, and no key's name holds two spaces in a
# row.
program_keys="$(LANGUAGE=C LC_ALL=C QT_QPA_PLATFORM=offscreen "$mavle" --help |
    awk '/^(Keys|Game controller):$/ { inside = 1; next } /^[^ ]/ { inside = 0 } inside && /^  /' |
    sed -E 's/^  //; s/  +/|/')"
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
    echo "FAIL: found no keys in what $mavle --help prints" >&2
    exit 1
fi
if [[ "$program_keys" != "$readme_keys" ]]; then
    echo "FAIL: the README's key table differs from the program's (< program, > README):" >&2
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
    echo "FAIL: the manual's keys differ from the program's (< program, > manual):" >&2
    diff <(echo "$table_keys") <(echo "$manual_keys") >&2
    exit 1
fi
echo "README and manual list the $(wc -l <<<"$program_keys") rows of the program's key table"
