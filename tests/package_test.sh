#!/usr/bin/env bash
# Makes the Debian package from a build with CPack, into a scratch folder,
# and checks it: lintian finds no errors; it holds exactly the expected
# files; its version is the project's; it declares the libraries and the
# run-time parts it needs; its AppStream metadata and desktop entry
# validate; its manual page renders without warnings and lists every key of
# the program's key table (as `mavle --help` prints it), in that order; its changelog is
# a valid Debian changelog for this version and its copyright file is in
# Debian's machine-readable format. Every tool it needs must be there: a
# missing one is a failure, not a skip.
#
#   tests/package_test.sh CPACK BUILD-DIR SOURCE-DIR PROJECT-VERSION
set -u

if [[ $# -ne 4 ]]; then
    echo "usage: $0 CPACK BUILD-DIR SOURCE-DIR PROJECT-VERSION" >&2
    exit 2
fi
cpack_command="$1"
build_dir="$2"
source_dir="$3"
project_version="$4"
package_version="$project_version-1"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

for tool in "$cpack_command" dpkg-deb dpkg-shlibdeps dpkg-parsechangelog lintian appstreamcli \
    desktop-file-validate man col file gzip; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "FAIL: '$tool' is missing; run scripts/install-deps.sh test" >&2
        exit 1
    fi
done

scratch="$(mktemp -d "${TMPDIR:-/tmp}/mavle-package.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

# --- Make it.
if ! "$cpack_command" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch/out" \
    >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    echo "FAIL: cpack -G DEB failed" >&2
    exit 1
fi
shopt -s nullglob
debs=("$scratch"/out/*.deb)
shopt -u nullglob
if [[ ${#debs[@]} -ne 1 ]]; then
    cat "$scratch/cpack.log" >&2
    echo "FAIL: cpack made ${#debs[@]} .deb files, not one: ${debs[*]-}" >&2
    exit 1
fi
deb="${debs[0]}"
echo "package: ${deb##*/}"

# --- Its name, version and relations.
field() {
    dpkg-deb -f "$deb" "$1"
}
[[ "$(field Package)" == mavle ]] || fail "Package is '$(field Package)', not mavle"
[[ "$(field Version)" == "$package_version" ]] ||
    fail "Version is '$(field Version)', not $package_version (the project's version, Debian revision 1)"
[[ "${deb##*/}" == "mavle_${package_version}_$(field Architecture).deb" ]] ||
    fail "the file is named '${deb##*/}', not mavle_${package_version}_ARCH.deb"
[[ "$(field Section)" == games ]] || fail "Section is '$(field Section)', not games"
# relation FIELD PACKAGE: whether FIELD names PACKAGE (with or without a version).
relation() {
    local list
    list="$(field "$1" | tr ',' '\n' | awk '{ print $1 }')"
    grep -qx -- "$2" <<<"$list"
}
# From dpkg-shlibdeps: the libraries the program links.
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6opengl6 libsdl2-2.0-0; do
    relation Depends "$package" || fail "Depends does not name $package: $(field Depends)"
done
# Needed at run time without being linked.
for package in libgl1 qt6-qpa-plugins; do
    relation Depends "$package" || fail "Depends does not name $package: $(field Depends)"
done
for package in libgl1-mesa-dri qt6-wayland; do
    relation Recommends "$package" || fail "Recommends does not name $package: $(field Recommends)"
done
[[ "$(field Description | sed -n 2p)" == " "?* ]] || fail "the package has no long description"

# --- Lintian: no errors. Warnings and notes are shown for a look.
lintian --fail-on error --display-info "$deb" >"$scratch/lintian.log" 2>&1
lintian_status=$?
cat "$scratch/lintian.log"
if grep -q '^E:' "$scratch/lintian.log" || ((lintian_status != 0)); then
    fail "lintian reports errors (exit code $lintian_status)"
fi

# --- Exactly the expected files, and the folders that hold them.
program=usr/games/mavle
metainfo=usr/share/metainfo/invalid.mavle.Mavle.metainfo.xml
entry=usr/share/applications/mavle.desktop
manual=usr/share/man/man6/mavle.6.gz
changelog=usr/share/doc/mavle/changelog.Debian.gz
copyright=usr/share/doc/mavle/copyright
expected_files=(
    "$program"
    "$entry"
    usr/share/icons/hicolor/scalable/apps/mavle.svg
    "$metainfo"
    "$manual"
    "$copyright"
    "$changelog"
    usr/share/lintian/overrides/mavle
)
for path in "${expected_files[@]}"; do
    echo "$path"
    while [[ "$path" == */* ]]; do
        path="${path%/*}"
        echo "$path/"
    done
done | sort -u >"$scratch/expected.txt"
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||' | grep -v '^$' | sort >"$scratch/actual.txt"
if ! diff -u "$scratch/expected.txt" "$scratch/actual.txt" >"$scratch/list.diff"; then
    fail "the package's file list differs from the expected one (- expected, + packaged):
$(tail -n +3 "$scratch/list.diff" | grep '^[-+]')"
fi
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ && $1 !~ /^-/ { print "not a plain file or folder: " $0 }' >"$scratch/odd.txt"
[[ -s "$scratch/odd.txt" ]] && fail "$(cat "$scratch/odd.txt")"

root="$scratch/root"
mkdir "$root"
dpkg-deb -x "$deb" "$root" || { fail "dpkg-deb -x cannot unpack the package"; exit 1; }

# --- The program: an executable, stripped ELF file.
if [[ ! -x "$root/$program" ]]; then
    fail "$program is not executable"
else
    description="$(file -b "$root/$program")"
    [[ "$description" == ELF* ]] || fail "$program is not an ELF file: $description"
    [[ "$description" == *", stripped"* ]] || fail "$program is not stripped: $description"
fi

# --- The desktop entry starts the packaged program and names its icon.
if [[ -f "$root/$entry" ]]; then
    desktop-file-validate "$root/$entry" >"$scratch/desktop.log" 2>&1 ||
        fail "desktop-file-validate rejects $entry: $(cat "$scratch/desktop.log")"
    exec_program="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$root/$entry" | head -n 1)"
    [[ -n "$exec_program" && -x "$root/usr/games/$exec_program" ]] ||
        fail "the entry's Exec program '$exec_program' is not usr/games/$exec_program"
    icon="$(sed -n 's/^Icon=//p' "$root/$entry" | head -n 1)"
    [[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ]] ||
        fail "the entry's icon '$icon' is not in the package"
fi

# --- AppStream: valid, launches the entry, and its newest release is this version.
if [[ -f "$root/$metainfo" ]]; then
    appstreamcli validate --no-net "$root/$metainfo" >"$scratch/appstream.log" 2>&1 ||
        fail "appstreamcli validate rejects $metainfo:
$(cat "$scratch/appstream.log")"
    id="$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$root/$metainfo" | head -n 1)"
    [[ "${metainfo##*/}" == "$id.metainfo.xml" ]] ||
        fail "the metadata's file name ${metainfo##*/} does not match its id '$id'"
    launchable="$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$root/$metainfo")"
    [[ "$launchable" == "${entry##*/}" ]] ||
        fail "the metadata launches '$launchable', not ${entry##*/}"
    release="$(sed -n 's|.*<release version="\([^"]*\)".*|\1|p' "$root/$metainfo" | head -n 1)"
    [[ "$release" == "$project_version" ]] ||
        fail "the metadata's newest release is '$release', not $project_version"
    grep -q '<project_license>MIT</project_license>' "$root/$metainfo" ||
        fail "the metadata's project licence is not MIT, as the copyright file says"
fi

# --- The manual: renders without warnings and lists the keys of the table.
# The keys as the program lists them: the indented lines under "Keys:" and
# "Game controller:" in its --help, the keys padded to one width.
mapfile -t table_keys < <(LANGUAGE=C LC_ALL=C QT_QPA_PLATFORM=offscreen "$build_dir/mavle" --help |
    awk '/^(Keys|Game controller):$/ { inside = 1; next } /^[^ ]/ { inside = 0 } inside && /^  /' |
    sed -E 's/^  //; s/  +.*//')
((${#table_keys[@]} > 0)) || fail "no rows read from the key table of $build_dir/mavle --help"
if [[ -f "$root/$manual" ]]; then
    gzip -t "$root/$manual" || fail "$manual is not a valid gzip file"
    warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/$manual" 2>&1 >/dev/null)"
    [[ -z "$warnings" ]] || fail "the manual renders with warnings:
$warnings"
    LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$root/$manual" 2>/dev/null | col -bx >"$scratch/manual.txt"
    head -n 1 "$scratch/manual.txt" | grep -q '^MAVLE(6)' ||
        fail "the manual's title is not MAVLE(6): $(head -n 1 "$scratch/manual.txt")"
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS; do
        grep -qx "$section" "$scratch/manual.txt" || fail "the manual has no $section section"
    done
    for option in --help --version; do
        grep -q -- "$option" "$scratch/manual.txt" || fail "the manual does not describe $option"
    done
    grep -q "Mavle $project_version" "$scratch/manual.txt" ||
        fail "the manual does not name version $project_version"
    # The keys as the rendered KEYS section shows them...
    awk '/^KEYS$/ { keys = 1; next } /^[A-Z]/ { keys = 0 } keys' "$scratch/manual.txt" >"$scratch/keys.txt"
    for keys in "${table_keys[@]}"; do
        awk -v keys="$keys" '{ sub(/^ +/, "") } $0 == keys || index($0, keys " ") == 1 { found = 1 }
            END { exit !found }' "$scratch/keys.txt" ||
            fail "the manual's KEYS section does not list '$keys'"
    done
    # ...and as its source lists them: the same rows, in the same order.
    zcat "$root/$manual" | awk '
        /^\.SH/ { keys = ($2 == "KEYS"); next }
        keys && /^\.TP/ { getline; sub(/^\.BR? /, ""); gsub(/"/, ""); gsub(/\\/, ""); gsub(/ +/, " "); print }' \
        >"$scratch/manual-keys.txt"
    printf '%s\n' "${table_keys[@]}" >"$scratch/table-keys.txt"
    diff -u "$scratch/table-keys.txt" "$scratch/manual-keys.txt" >"$scratch/keys.diff" ||
        fail "the manual's keys differ from the key table (- table, + manual):
$(tail -n +3 "$scratch/keys.diff")"
fi

# --- The changelog: gzip -9n, a valid Debian changelog of this version.
if [[ -f "$root/$changelog" ]]; then
    if ! gzip -t "$root/$changelog"; then
        fail "$changelog is not a valid gzip file"
    else
        # No file name (flag bit 3) and no time stamp in the gzip header.
        read -r flags < <(od -An -tu1 -j3 -N1 "$root/$changelog")
        read -r stamp < <(od -An -tu4 -j4 -N4 "$root/$changelog")
        (((flags & 8) == 0 && stamp == 0)) ||
            fail "$changelog carries a file name or time stamp (gzip without -n)"
        zcat "$root/$changelog" >"$scratch/changelog"
        parsed="$(dpkg-parsechangelog -l "$scratch/changelog" 2>"$scratch/changelog.log")" ||
            fail "dpkg-parsechangelog cannot read the changelog: $(cat "$scratch/changelog.log")"
        [[ ! -s "$scratch/changelog.log" ]] ||
            fail "dpkg-parsechangelog warns about the changelog: $(cat "$scratch/changelog.log")"
        version="$(sed -n 's/^Version: //p' <<<"$parsed")"
        source="$(sed -n 's/^Source: //p' <<<"$parsed")"
        [[ "$version" == "$package_version" ]] ||
            fail "the changelog's newest entry is version '$version', not $package_version"
        [[ "$source" == mavle ]] || fail "the changelog is for '$source', not mavle"
    fi
fi

# --- The copyright file: Debian's machine-readable format, MIT.
if [[ -f "$root/$copyright" ]]; then
    head -n 1 "$root/$copyright" |
        grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "$copyright does not start with the machine-readable format's Format line"
    grep -qx 'Files: \*' "$root/$copyright" || fail "$copyright has no 'Files: *' paragraph"
    grep -qx 'License: MIT' "$root/$copyright" || fail "$copyright does not give the MIT licence"
fi

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "the package passed all checks"
