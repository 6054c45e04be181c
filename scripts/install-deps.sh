#!/usr/bin/env bash
# Installs the Debian packages that Mavle needs and that are not installed yet.
#
#   scripts/install-deps.sh [GROUP...]
#
# Groups:
#   build  compiler, CMake and the Qt 6 / OpenGL development files
#   run    what the program and its scripts need to run, also without a
#          display (software OpenGL, a virtual X server and a window manager,
#          screenshots), and natively under Wayland
#   test   what the tests need beyond that, and what the test command's
#          checks of the sources need: Clang, clang-tidy and clang-format
#   bench  what the benchmarks need with build and run: Google Benchmark
#          (in build too, as the normal build compiles the benchmarks
#          whenever it is there), GNU time, for the comparison with the
#          baseline programs, and apitrace and gdb, for the measures of the
#          start
#   all    build, run, test and bench (the default)
#
# Runs apt-get directly as root, otherwise through sudo.
set -euo pipefail

group_packages() {
    case "$1" in
    build)
        # qt6-base-dev also carries the Qt Test module (Qt6TestConfig.cmake).
        # libbenchmark-dev: the build compiles the benchmarks whenever
        # Google Benchmark is there (MAVLE_BUILD_BENCHMARKS).
        # qt6-l10n-tools: lrelease compiles the translations into the
        # program, lupdate checks them in the tests.
        # libsdl2-dev: game controllers and sound, beside Qt.
        # libebur128-dev: the tests, which the build compiles by default,
        # measure the sound's loudness and true peak with it.
        # libxkbcommon-dev and libxkbcommon-x11-dev (with pkg-config): what
        # the player's keyboard layout prints on each key.
        echo cmake g++ make qt6-base-dev libqt6opengl6-dev libgl-dev libbenchmark-dev qt6-l10n-tools libsdl2-dev \
            libebur128-dev libxkbcommon-dev libxkbcommon-x11-dev pkg-config
        ;;
    run)
        # qt6-wayland: Qt's Wayland platform, used when WAYLAND_DISPLAY is set;
        # it draws through EGL, which needs Mesa's EGL driver (libegl-mesa0,
        # only recommended by libegl1).
        # qt6-translations-l10n: Qt's own words (the command line's usage,
        # its errors, the dialogs' buttons) in the user's language.
        echo libgl1-mesa-dri xvfb xauth openbox xdotool imagemagick x11-utils procps \
            qt6-wayland libegl-mesa0 qt6-translations-l10n
        ;;
    test)
        # xset and xmodmap (x11-xserver-utils): auto-repeat and keymap in the
        # program tests; setxkbmap (x11-xkb-utils): another keyboard layout
        # in them. weston: a headless Wayland compositor for the
        # program test under Wayland.
        # The package test: dpkg-dev (dpkg-shlibdeps for CPack's Debian
        # package, dpkg-parsechangelog), lintian, appstream (appstreamcli),
        # man-db and groff-base (man), bsdextrautils (col), file, and desktop-file-validate.
        # glslang-tools: glslangValidator, the reference compiler every shader
        # source passes.
        # The test command's second compiler and its checks of the sources:
        # clang (the sanitizer pass) with libclang-rt-14-dev (its sanitizer and libFuzzer
        # runtimes, which clang's packages only recommend), clang-tidy and
        # clang-format.
        # sox: the spectrogram of the route's sound in docs/
        # (scripts/route-sound.sh). x11-xkb-utils: setxkbmap, for the
        # keyboard layout test.
        echo wmctrl desktop-file-utils x11-xserver-utils x11-xkb-utils weston dpkg-dev lintian appstream man-db \
            groff-base bsdextrautils file glslang-tools clang libclang-rt-14-dev clang-tidy clang-format sox
        ;;
    bench)
        # apitrace: the buffers uploaded at start (bench/start_buffers.sh);
        # gdb: where the start's time goes (bench/start_time.sh).
        echo libbenchmark-dev time apitrace gdb
        ;;
    *)
        return 1
        ;;
    esac
}

groups=("$@")
if [[ ${#groups[@]} -eq 0 ]]; then
    groups=(all)
fi

wanted=()
for group in "${groups[@]}"; do
    if [[ "$group" == all ]]; then
        for g in build run test bench; do
            read -r -a pkgs <<<"$(group_packages "$g")"
            wanted+=("${pkgs[@]}")
        done
    elif list="$(group_packages "$group")"; then
        read -r -a pkgs <<<"$list"
        wanted+=("${pkgs[@]}")
    else
        echo "install-deps: unknown group '$group' (known: build run test bench all)" >&2
        exit 2
    fi
done

is_installed() {
    [[ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" == installed ]]
}

missing=()
for pkg in "${wanted[@]}"; do
    if ! is_installed "$pkg"; then
        # Keep each name once.
        case " ${missing[*]-} " in
        *" $pkg "*) ;;
        *) missing+=("$pkg") ;;
        esac
    fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
    exit 0
fi

if [[ $(id -u) -eq 0 ]]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "install-deps: these packages are missing and neither root nor sudo is" \
        "available to install them: ${missing[*]}" >&2
    exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
