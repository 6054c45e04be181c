#!/usr/bin/env bash
# Every text the program shows has its translation: lupdate, run over the
# sources into a copy of each translations/mavle_<language>.ts, must find
# no new text, none that vanished, none that changed, and the file must
# hold no unfinished translation.
#
#   tests/translation_test.sh PATH-TO-LUPDATE SOURCE-DIR
#
# After changing a text, bring the files up to date with the same command
# and translate what it marks unfinished:
#
#   lupdate -locations none -I . app devices scene world machines render shapes -ts translations/mavle_de.ts
set -euo pipefail

[[ $# -eq 2 ]] || { echo "usage: $0 PATH-TO-LUPDATE SOURCE-DIR" >&2; exit 2; }
lupdate="$1"
cd "$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

status=0
found=0
for ts in translations/mavle_*.ts; do
    [[ -e "$ts" ]] || continue
    found=$((found + 1))
    copy="$scratch/$(basename "$ts")"
    cp "$ts" "$copy"
    # lupdate resolves the sources' includes from the top of the tree.
    "$lupdate" -silent -locations none -I . app devices scene world machines render shapes -ts "$copy" >"$scratch/lupdate.txt" 2>&1 || {
        echo "FAIL: lupdate failed on $ts:" >&2
        cat "$scratch/lupdate.txt" >&2
        status=1
        continue
    }
    if ! cmp -s "$ts" "$copy"; then
        echo "FAIL: $ts is not up to date with the sources; lupdate would change it so:" >&2
        diff -u "$ts" "$copy" >&2 || true
        status=1
    fi
    unfinished="$(grep -cE 'type="(unfinished|vanished|obsolete)"' "$copy" || true)"
    if ((unfinished > 0)); then
        echo "FAIL: $ts has $unfinished texts without a current translation:" >&2
        grep -B2 -E 'type="(unfinished|vanished|obsolete)"' "$copy" | grep '<source>' >&2 || true
        status=1
    fi
done
((found > 0)) || { echo "FAIL: no translations/mavle_*.ts found" >&2; exit 1; }
((status == 0)) && echo "PASS: $found translation(s) complete and up to date"
exit "$status"
