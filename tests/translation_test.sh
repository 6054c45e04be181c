#!/usr/bin/env bash
# Every text the program shows has its translation: lupdate, run over the
# sources into a copy of each translations/mavle_<language>.ts, must find
# no new text, none that vanished, none that changed, and the file must
# hold no unfinished translation. lupdate only sees the texts that go
# through tr(), QCoreApplication::translate() or QT_TRANSLATE_NOOP(), so
# every statement that shows the player a text (a warning or message on
# the terminal, a label, a window's title, a message box) must word it
# through one of them: a plain string literal there is a text no
# translation can reach.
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

# The statements that show a text, from where they begin to their ";": one
# that holds a literal with a letter in it and no tr(), translate() or
# QT_TRANSLATE_NOOP() shows an untranslated text. qDebug() is the
# developer's; the lines that MAVLE_SOUND_LOG and MAVLE_FRAME_HASH ask for
# are read by the tests, not by the player, and stay as they are.
untranslated="$(find app devices scene world machines render shapes sound -name '*.cpp' -o -name '*.h' | sort |
    xargs perl -0777 -ne '
        my $file = $ARGV;
        my $code = $_;
        # Comments go; string literals stay.
        $code =~ s{//[^\n]*}{}g;
        while ($code =~ m{(?:\bq(?:Warning|Critical|Info|Fatal)\s*\(|QTextStream\s*\(\s*std(?:err|out)\s*\)|std::c(?:err|out)\b|fprintf\s*\(\s*std(?:err|out)|\bset(?:Text|WindowTitle|ToolTip|StatusTip|PlaceholderText)\s*\(|QMessageBox::\w+\s*\(|new\s+Q(?:Label|CheckBox|PushButton|GroupBox|RadioButton)\s*\()[^;]*;}gs) {
            my $statement = $&;
            my $line = 1 + (substr($code, 0, $-[0]) =~ tr/\n//);
            next if $statement =~ /\b(?:tr|translate|QT_TRANSLATE_NOOP|QT_TR_NOOP)\s*\(/;
            next if $statement =~ /"(?:Sound: %1 posted at frame %2|frame hash: %016llx\\n)"/;
            print "$file:$line: $statement\n" if $statement =~ /"[^"\n]*[A-Za-z][^"\n]*"/;
        }
        close ARGV;
    ')"
if [[ -n "$untranslated" ]]; then
    echo "FAIL: texts shown to the player without tr(), translate() or QT_TRANSLATE_NOOP():" >&2
    echo "$untranslated" >&2
    status=1
fi
((status == 0)) && echo "PASS: $found translation(s) complete and up to date"
exit "$status"
