#!/bin/sh
# Presentation timing on an X server (Xvfb, whose Present extension simulates a 60 Hz refresh):
# the whole program with a timing log, through the X Present path and through the fallback.
#  1. 300 frames: every one has the refresh count (MSC) and time (UST) the server reported, the
#     counts advance one refresh a frame, the server's refresh period is 16.67 ms within 2%, and
#     the tool's own rate reads 60.0.
#  2. The program stopped (SIGSTOP) for 300 ms: the next frame is marked with the refreshes it
#     missed, and the summary line on standard output says the same.
#  3. OSTRIVAN_X_PRESENT=off: the window's own surface shows the frames, paced by the program's
#     timer (it cannot wait for a retrace, and the log says so), the log has no refresh counts.
# The log's truth is checked exactly: refresh counts always advance, each frame's missed column is
# the refreshes its count skipped, the summary matches the log, the tool's rate is the rate the
# server showed the frames at (60.0 when no refresh was missed). How many refreshes the program
# makes depends on the machine: a 2-core machine at load 10 missed up to a third of them, idle it
# misses none, so only half of the steps must be single refreshes.
# Usage: timing_present.sh PATH_TO_ostrivan
. "$(dirname "$0")/e2e_common.sh"
run_inside_xvfb "$@"

program=$1
check="$(dirname "$0")/timing_log_check.awk"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
FAILED=0

# run_logged NAME FRAMES STALL [VARIABLE=VALUE]: runs the program with a timing log NAME.csv, starts
# the output from the dialog, lets it run until the log has FRAMES frames (stopped for 300 ms after
# 2 seconds when STALL is "stall") and ends it with Escape. Returns the exit status.
run_logged() {
    env OSTRIVAN_PLATFORM=sdl OSTRIVAN_TIMING_LOG="$work/$1.csv" ${4:-} "$program" >"$work/$1.out" 2>"$work/$1.err" &
    pid=$!
    if ! wait_for_window Ostrivan "$DIALOG_W" "$DIALOG_H" "$pid" 30 >/dev/null; then
        echo "$1: no settings dialog" >&2
        kill "$pid" 2>/dev/null
        return 1
    fi
    xdotool key Return
    if ! wait_for_window Ostrivan "$SCREEN_W" "$SCREEN_H" "$pid" 30 >/dev/null; then
        echo "$1: no full-screen output" >&2
        kill "$pid" 2>/dev/null
        return 1
    fi
    if [ "$3" = stall ]; then
        sleep 2
        kill -STOP "$pid"
        sleep 0.3
        kill -CONT "$pid"
    fi
    # The log reaches its file once a second: run until it has $2 frames (or a minute has passed).
    # The file itself appears only when the output starts.
    tries=600
    while [ "$(cat "$work/$1.csv" 2>/dev/null | grep -c '^[0-9]' || true)" -lt "$2" ] && [ "$tries" -gt 0 ] &&
        kill -0 "$pid" 2>/dev/null; do
        sleep 0.1
        tries=$((tries - 1))
    done
    xdotool key Escape
    wait_for_exit "$pid" 20
}

# fail NAME MESSAGE: reports a failed check with the run's output.
fail() {
    echo "$1: $2"
    sed 's/^/  stdout: /' "$work/$1.out"
    sed 's/^/  stderr: /' "$work/$1.err"
    FAILED=1
}

# field TEXT NAME: the number after NAME in the checker's report.
field() { echo "$1" | sed -n "s/\(.*, \|^\)$2 \([0-9.-]*\).*/\2/p"; }

# between VALUE LOW HIGH: true when LOW <= VALUE <= HIGH.
between() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v != "" && v >= lo && v <= hi) }'; }

# The summary line agrees with the whole log: frames and missed refreshes.
check_summary() {
    whole=$(awk -f "$check" "$work/$1.csv") || { fail "$1" "$whole"; return; }
    grep -q "^timing: $(field "$whole" frames) frames\{0,1\} presented, $(field "$whole" missed) refresh\(es\)\{0,1\} missed, " "$work/$1.out" ||
        fail "$1" "the summary line does not match the log ($whole)"
}

# 1. The Present path, 300 frames after the first 30.
run_logged present 340 || fail present "exit status $?"
grep -q "^# path: present (the X server's Present" "$work/present.csv" || fail present "not presented through X Present"
# Xvfb simulates its refresh: the label says what the server reports, never a kernel's vblank.
grep "^# path: " "$work/present.csv" | grep -q "kernel" && fail present "the label names a kernel's vblank on Xvfb"
grep -q "^ostrivan: presenting through X Present" "$work/present.err" || fail present "the path is not named on standard error"
period=$(sed -n 's/^# refresh period: \([0-9.]*\) us (measured over 50 refreshes)$/\1/p' "$work/present.csv")
between "$period" 16333 17000 || fail present "measured refresh period '$period' us is not 16667 within 2 %"
report=$(awk -v first=30 -v count=300 -f "$check" "$work/present.csv") || fail present "$report"
echo "present: $report"
[ "$(field "$report" frames)" = 300 ] && [ "$(field "$report" steps)" = 300 ] ||
    fail present "not 300 frames with refresh counts"
# Never two frames in one refresh (the checker refuses a count that does not advance); one refresh
# a frame for most frames (the rest are the machine's own misses, each marked in the log).
# A sanitizer build draws too slowly for every refresh; there only the log's truth is checked.
if [ "${TIMING_CHECK_PACING:-1}" = 1 ]; then
    [ "$(field "$report" consecutive)" -ge 150 ] || fail present "refresh counts not consecutive"
fi
between "$(field "$report" ust_per_refresh)" 16333 17000 || fail present "the server's refresh is not 16.67 ms within 2 %"
# The tool's own rate (its 500 ms windows, from the time codes) is the rate the server showed the
# frames at; with no refresh missed, that is 60.0.
shown=$(field "$report" shown_fps)
between "$(field "$report" tool_fps)" "$(awk -v r="$shown" 'BEGIN { print r * 0.99 }')" \
    "$(awk -v r="$shown" 'BEGIN { print r * 1.01 }')" || fail present "the tool's rate is not the rate shown"
if [ "$(field "$report" missed)" = 0 ]; then
    between "$(field "$report" tool_fps)" 59.95 60.05 || fail present "the tool's rate does not read 60.0"
fi
check_summary present

# 2. A stall shows as missed refreshes at the frame after it, in the log and in the summary.
run_logged stall 200 stall || fail stall "exit status $?"
report=$(awk -f "$check" "$work/stall.csv") || fail stall "$report"
echo "stall: $report"
worst=$(field "$report" max_missed)
frame=$(echo "$report" | sed -n 's/.* at frame \([0-9]*\)$/\1/p')
# 300 ms is 18 refreshes; where in a frame the stop lands takes off one or two.
[ "${worst:-0}" -ge 14 ] || fail stall "no frame missed the stalled refreshes"
grep -q "worst gap [0-9]* us ($((worst + 1)) refreshes) before frame $frame; path: present (" "$work/stall.out" ||
    fail stall "the summary's worst gap is not the stalled frame $frame"
check_summary stall

# 3. The fallback: the window's own surface and the program's timer, no refresh counts, the run
# still works.
run_logged fallback 60 "" OSTRIVAN_X_PRESENT=off || fail fallback "exit status $?"
grep -q "^# path: timer (the program's own clock" "$work/fallback.csv" || fail fallback "not labelled as paced by the timer"
grep -q "through the window's own surface (paced by a timer): X Present is not used: OSTRIVAN_X_PRESENT=off" \
    "$work/fallback.err" || fail fallback "the fallback is not named"
report=$(awk -f "$check" "$work/fallback.csv") || fail fallback "$report"
echo "fallback: $report"
[ "$(field "$report" frames)" -ge 60 ] && [ "$(field "$report" steps)" = 0 ] ||
    fail fallback "expected frames without refresh counts"
check_summary fallback
exit "$FAILED"
