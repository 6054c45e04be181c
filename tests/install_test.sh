#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what lands there: the
# program, its desktop entry and its icon, and that the entry starts the
# installed program and names the installed icon.
#
#   tests/install_test.sh CMAKE BUILD-DIR BINDIR DATADIR PROGRAM-NAME
set -u

if [[ $# -ne 5 ]]; then
    echo "usage: $0 CMAKE BUILD-DIR BINDIR DATADIR PROGRAM-NAME" >&2
    exit 2
fi
cmake_command="$1"
build_dir="$2"
bindir="$3"
datadir="$4"
program="$5"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

prefix="$(mktemp -d "${TMPDIR:-/tmp}/mavle-install.XXXXXX")"
trap 'rm -rf "$prefix"' EXIT

if ! "$cmake_command" --install "$build_dir" --prefix "$prefix" >"$prefix.log" 2>&1; then
    cat "$prefix.log" >&2
    rm -f "$prefix.log"
    echo "FAIL: cmake --install into $prefix failed" >&2
    exit 1
fi
rm -f "$prefix.log"

# The program.
binary="$prefix/$bindir/$program"
if [[ ! -f "$binary" || ! -x "$binary" ]]; then
    fail "$bindir/$program is not installed as an executable file"
elif [[ "$(head -c 4 "$binary" | od -An -c | tr -d ' ')" != '177ELF' ]]; then
    fail "$bindir/$program is not an ELF executable"
fi

# The desktop entry.
entry="$prefix/$datadir/applications/mavle.desktop"
if [[ ! -f "$entry" ]]; then
    fail "$datadir/applications/mavle.desktop is not installed"
else
    # value KEY: the key's value in the [Desktop Entry] group.
    value() {
        awk -v key="$1" '
            /^\[/ { group = $0; next }
            group == "[Desktop Entry]" && index($0, key "=") == 1 {
                print substr($0, length(key) + 2); exit
            }' "$entry"
    }
    first_group="$(grep -m 1 '^\[' "$entry")"
    [[ "$first_group" == "[Desktop Entry]" ]] ||
        fail "the desktop entry's first group is '$first_group', not [Desktop Entry]"
    [[ "$(value Type)" == Application ]] || fail "Type is '$(value Type)', not Application"
    [[ "$(value Name)" == Mavle ]] || fail "Name is '$(value Name)', not Mavle"
    [[ "$(value Terminal)" == false ]] || fail "Terminal is '$(value Terminal)', not false"
    [[ ";$(value Categories);" == *";Game;"* ]] ||
        fail "Categories '$(value Categories)' does not list Game"
    [[ -n "$(value Comment)" ]] || fail "the entry has no Comment"

    # Exec starts the installed program, found by name on PATH.
    exec_line="$(value Exec)"
    exec_program="${exec_line%% *}"
    [[ "$exec_program" == "$program" ]] ||
        fail "Exec starts '$exec_program' but the installed program is '$program' (Exec=$exec_line)"
    [[ "$(PATH="$prefix/$bindir" command -v "$exec_program")" == "$binary" ]] ||
        fail "with $bindir on PATH, Exec's '$exec_program' does not find the installed program"

    # Icon names the installed icon by its name, as the icon theme looks it up.
    icon_name="$(value Icon)"
    [[ -n "$icon_name" && "$icon_name" != */* && "$icon_name" != *.* ]] ||
        fail "Icon should be a plain icon name, not '$icon_name'"
    [[ -f "$prefix/$datadir/icons/hicolor/scalable/apps/$icon_name.svg" ]] ||
        fail "Icon=$icon_name but $datadir/icons/hicolor/scalable/apps/$icon_name.svg is not installed"

    if command -v desktop-file-validate >/dev/null 2>&1; then
        if ! report="$(desktop-file-validate "$entry" 2>&1)" || [[ -n "$report" ]]; then
            fail "desktop-file-validate: $report"
        fi
    elif [[ "${MAVLE_TEST_NO_SKIP:-}" == 1 ]]; then
        # Where the whole suite must prove the program, a check left out is
        # a failure, not a note.
        fail "desktop-file-validate is not installed (package desktop-file-utils; run scripts/install-deps.sh test)"
    else
        echo "note: desktop-file-validate is not installed (package desktop-file-utils); the entry was checked by hand only"
    fi
fi

# The icon: a complete SVG document with a size.
icon="$prefix/$datadir/icons/hicolor/scalable/apps/mavle.svg"
if [[ ! -f "$icon" ]]; then
    fail "$datadir/icons/hicolor/scalable/apps/mavle.svg is not installed"
else
    grep -q '<svg[^>]*xmlns="http://www.w3.org/2000/svg"' "$icon" ||
        fail "the icon has no <svg> root in the SVG namespace"
    grep -q '<svg[^>]*viewBox="[0-9. ]*"' "$icon" || fail "the icon's <svg> has no viewBox"
    [[ "$(tail -c 200 "$icon" | tr -d ' \n\t\r' | tail -c 6)" == '</svg>' ]] ||
        fail "the icon does not end with </svg>"
fi

if ((failures > 0)); then
    echo "install test: $failures check(s) failed" >&2
    exit 1
fi
echo "install test: $bindir/$program, the desktop entry and the icon are installed and consistent"
