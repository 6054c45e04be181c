#!/usr/bin/env bash
# The real program costs next to nothing while its yard stands still, and
# draws again as soon as something moves: its processor time is read from
# /proc while it sits idle after start, and while the crane slews.
#
#   tests/program/idle_test.sh PATH-TO-MAVLE
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
program_test_begin "$0" "$@"

# Processor time the program has used so far, in clock ticks.
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$PT_PID/stat"
}

# Percent of one core the program used over the given number of seconds.
cpu_percent_over() {
    local seconds="$1" hz before after
    hz="$(getconf CLK_TCK)"
    before="$(cpu_ticks)"
    sleep "$seconds"
    after="$(cpu_ticks)"
    echo $(((after - before) * 100 / (hz * seconds)))
}

start_program
# Let the window manager's showing and maximizing settle.
sleep 2

idle="$(cpu_percent_over 4)"
pt_log "idle: $idle % of one core"

xdotool keydown --window "$PT_WINDOW" q
moving="$(cpu_percent_over 4)"
xdotool keyup --window "$PT_WINDOW" q
pt_log "slewing: $moving % of one core"

# Drawing a maximized picture with software GL takes tens of milliseconds of
# processor time a frame; a still yard draws none. The bounds are far from
# both, so a loaded machine changes nothing.
((idle <= 10)) || fail "the program used $idle % of a core with nothing moving"
((moving >= 4 * idle + 15)) ||
    fail "the program used only $moving % of a core while the crane slewed (idle: $idle %): is it drawing?"

close_and_expect_clean_exit 20
pt_log "passed"
