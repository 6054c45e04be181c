#!/usr/bin/env bash
# A yard of two cars cleared with real keys: the first car along the car's
# route into the compactor, the second, which stands as far from the
# turntable, fetched while the compactor still crushes the first; it goes in
# once the first block is on the pile (YardOfCarsTest holds a car over the
# busy compactor frame by frame). The round's clock stops with the second
# car, and the run keeps that time as the best of a yard of two (bestTime2
# in the settings), which it only does once the yard is cleared.
#
#   tests/program/yard_of_cars_test.sh PATH-TO-MAVLE
#
# As in the route test, every pick-up comes on a sweep of the boom that
# crosses the roof wherever the hold ends, and every drop on a slew that
# passes right over the compactor's middle, so that keys held a frame longer
# or shorter on a loaded machine still clear the yard. Bad numbers of cars
# end the program at once with one line that names the range.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
program_test_begin "$0" "$@"
for tool in wmctrl; do
    command -v "$tool" >/dev/null 2>&1 || fail "'$tool' is missing; run scripts/install-deps.sh"
done
conf="$XDG_CONFIG_HOME/Mavle/Mavle.conf"

# --- Before any window: what --cars refuses.
for cars in 0 -3 101 two ""; do
    if [[ -n "$cars" ]]; then
        args=(--cars "$cars")
    else
        args=(--cars)
    fi
    output="$(timeout 30 "$PT_BINARY" "${args[@]}" 2>&1)"
    code=$?
    [[ $code -eq 2 ]] || fail "'${args[*]}' ended with exit code $code, not 2: $output"
    [[ "$(wc -l <<<"$output")" -eq 1 ]] || fail "'${args[*]}' printed more than one line: $output"
    grep -q -- "--cars takes a number of cars from 1 to 100" <<<"$output" ||
        fail "'${args[*]}' did not name the range: $output"
done
pt_log "--cars refuses 0, -3, 101, a word and no number, each with one line and exit code 2"

# One run that clears the yard; false if a car did not go where its keys
# take it.
clear_attempt() {
    rm -f "$conf"
    start_program --cars 2 --no-guide --no-shadows --no-antialiasing
    restore_to_size 640 400
    activate_window
    wait_for_steady_picture start 60

    # The first car, as the route takes it: into the compactor at the end
    # of a slew of 154 degrees.
    hook_the_car
    hold_key e 3.08
    # The second: the boom back by 30 and the jib up by 10 lift the hook
    # clear, a slew of 96 degrees back brings it over the second car, the
    # boom's sweep forward crosses its roof right through the middle of
    # where the hook takes it (0.4 around it, 3 degrees of the slew either
    # way at that reach), and the arm set as for the first car and the same
    # slew back take it over the compactor.
    hold_key r 0.6
    hold_key t 0.2
    hold_key q 1.92
    hold_key f 0.7
    hold_key r 0.1
    hold_key g 0.2
    hold_key e 1.92
    # The compactor takes it once the first block is on the pile, 7.4 s
    # after the first set-down, if it comes sooner; the clock stops then.
    local deadline=$((SECONDS + 40))
    while ! grep -q '^bestTime2=' "$conf" 2>/dev/null; do
        ((SECONDS < deadline)) || return 1
        sleep 0.5
    done
    pt_log "cleared: $(grep '^bestTime2=' "$conf")"
    grep -q '^bestTime=' "$conf" && fail "a yard of two cars kept a best time for one: $(cat "$conf")"
    return 0
}

attempts=3
passed=""
for attempt in $(seq 1 "$attempts"); do
    if clear_attempt; then
        passed=1
        break
    fi
    pt_log "attempt $attempt of $attempts missed: no best time for two cars in $conf"
    close_and_expect_clean_exit 20 "attempt-$attempt"
done
[[ -n "$passed" ]] || fail "no run cleared the yard of two cars (in each of $attempts attempts)"

close_and_expect_clean_exit 20
pt_log "passed"
