#!/bin/sh
# Native Wayland with presentation feedback, on weston's X11 backend inside a fresh Xvfb (that
# backend has a seat, so SDL's Wayland driver starts there), software rendering throughout:
#  1. The whole program, with DISPLAY and WAYLAND_DISPLAY both set and SDL_VIDEODRIVER not:
#     it takes native Wayland, shows the dialog and the output, ends on Escape; every frame of the
#     timing log has the compositor's feedback (presented with its flags, or discarded), the times
#     increase and each lies after its frame's Present call (so they are in our clock), the
#     compositor's refresh is in the `#` lines, the label and the summary say where times come from;
#     the screen shows the frames' exact colours.
#     With --refresh, which a Wayland client cannot apply, it says so once and runs on.
#  2. Two commits in one refresh, many times over (wayland_discard_check): the earlier of each pair
#     is discarded, and the log counts each discarded frame as one missed refresh.
#  3. The compositor ends under a run: exit code 4 (the display went away), the log and summary kept,
#     no return time written as 0. Meanwhile a second program on the same compositor is refused.
# Pacing is checked by what it means (no two frames shown at one time, no commit overtaking the
# one before), never by a rate: the machine may be loaded.
# Usage: wayland_feedback.sh PATH_TO_ostrivan PATH_TO_wayland_discard_check
. "$(dirname "$0")/e2e_common.sh"
. "$(dirname "$0")/wayland_common.sh"
require_weston
run_inside_xvfb "$@"

program=$1
discard_check=$2
check="$(dirname "$0")/timing_log_check.awk"
work=$(mktemp -d)
trap 'stop_weston; rm -rf "$work"' EXIT
FAILED=0
unset SDL_VIDEODRIVER

field() { echo "$1" | sed -n "s/\(.*, \|^\)$2 \([0-9.-]*\).*/\2/p"; }

start_weston ostrivan-wayland --backend=x11-backend.so --width=640 --height=480 || exit 1

# 1. The program, started from its dialog, ended with Escape.
env OSTRIVAN_PLATFORM=sdl OSTRIVAN_TIMING_LOG="$work/run.csv" "$program" >"$work/run.out" 2>"$work/run.err" &
pid=$!
# Keys go to the X window under the pointer: weston's, which hands them to the focused surface.
xdotool mousemove 320 240
# Return presses Start once the dialog has the keyboard; pressed until the output has opened.
press_start "$work/run.err" "$pid" 120
# The frames reach the screen as drawn: the clock's dark blue, exactly, at the output's left and
# right edges (weston's window sits at the X screen's top-left corner).
if wait_for_pixel "$work/shot.rgb" 4 240 "0 65 132" 30; then
    expect_pixel "$work/shot.rgb" 635 20 "0 65 132" "clock background at the right edge"
    [ "$FAILED" = 0 ] || fail run "the output's pixels are not the frame's"
else
    fail run "no clock frame on the screen within 30 s"
fi
wait_for_rows "$work/run.csv" 150 "$pid" 60
xdotool key Escape
wait_for_exit "$pid" 20
status=$?
[ "$status" = 0 ] || fail run "exit status $status"
grep -q "^ostrivan: presenting through Wayland" "$work/run.err" || fail run "not presented natively on Wayland"
grep -q "^# path: wayland-feedback (the compositor's presentation feedback, .*CLOCK_MONOTONIC" "$work/run.csv" ||
    fail run "the # path: line does not name the feedback and its clock"
period=$(sed -n 's/^# refresh period: \([0-9.]*\) us (reported by the compositor with the first frame)$/\1/p' "$work/run.csv")
awk -v p="$period" 'BEGIN { exit !(p != "" && p >= 8000 && p <= 40000) }' ||
    fail run "no refresh period reported by the compositor ('$period')"
# Every frame: feedback of its own, shown after its Present was called, at a time later than the
# frame before it.
feedback=$(awk -F, '
    /^#/ || $1 == "frame" { next }
    {
        rows++
        if ($8 == "discarded") { discarded++; next }
        if ($8 !~ /^(presented|(vsync|hw_clock|hw_completion|zero_copy)(\+(vsync|hw_clock|hw_completion|zero_copy))*)$/) {
            print "frame " $1 " has no feedback: " $0; exit 1
        }
        if ($7 < $4 || $7 - $4 > 2000000) { print "frame " $1 " shown at " $7 ", not just after its Present call at " $4; exit 1 }
        if (last != "" && $7 <= last) { print "frame " $1 " shown at " $7 ", not after the frame before (" last ")"; exit 1 }
        last = $7; presented++
    }
    END { printf "rows %d, presented %d, discarded %d\n", rows, presented, discarded }' "$work/run.csv") ||
    fail run "$feedback"
echo "run: $feedback"
[ "$(field "$feedback" rows)" -ge 150 ] || fail run "fewer than 150 frames logged"
# Paced by the compositor: a commit does not overtake the one before it, so hardly any is discarded.
[ "$(($(field "$feedback" discarded) * 10))" -le "$(field "$feedback" rows)" ] || fail run "frames not paced by the compositor"
report=$(awk -f "$check" "$work/run.csv") || fail run "$report"
grep -q "^timing: $(field "$report" frames) frames\{0,1\} presented, $(field "$report" missed) refresh\(es\)\{0,1\} missed" "$work/run.out" ||
    fail run "the summary line does not match the log ($report)"
grep -q "; path: wayland-feedback (the compositor's presentation feedback" "$work/run.out" ||
    fail run "the summary does not repeat the label"
# The compositor gave its refresh period: the summary does not call it unknown.
grep -q "refresh period unknown" "$work/run.out" && fail run "the summary calls the compositor's refresh period unknown"

# 1b. A refresh asked for: the compositor keeps the display's mode, so the program says so once and
# runs on at the compositor's refresh; the log's mode line says the option was not applied.
env OSTRIVAN_PLATFORM=sdl "$program" --refresh 144 --timing-log "$work/asked.csv" >"$work/asked.out" 2>"$work/asked.err" &
pid=$!
xdotool mousemove 320 240
press_start "$work/asked.err" "$pid" 120
wait_for_rows "$work/asked.csv" 20 "$pid" 60
xdotool key Escape
wait_for_exit "$pid" 20
status=$?
[ "$status" = 0 ] || fail asked "exit status $status"
[ "$(grep -c "^ostrivan: --refresh 144: the display server chooses the display's refresh here (Wayland)" "$work/asked.err")" = 1 ] ||
    fail asked "the refresh not applied was not said once: $(cat "$work/asked.err")"
grep -q "^# mode: 640x480 [0-9]* Hz (--refresh 144 not applied: the display server chooses)$" "$work/asked.csv" ||
    fail asked "the mode line is '$(head -1 "$work/asked.csv")'"

# 2. Committed twice in one refresh: discarded frames, each counted as missed.
env OSTRIVAN_PLATFORM=sdl OSTRIVAN_TIMING_LOG="$work/discard.csv" timeout 120 "$discard_check" \
    >"$work/discard.out" 2>"$work/discard.err"
status=$?
[ "$status" = 0 ] || fail discard "exit status $status"
report=$(awk -f "$check" "$work/discard.csv") || fail discard "$report"
echo "discard: $report"
discarded=$(field "$report" discarded)
[ "${discarded:-0}" -ge 1 ] || fail discard "no commit was discarded"
[ "$(field "$report" frames)" = 80 ] || fail discard "not every commit has its line"
grep -q "^timing: 80 frames presented, $(field "$report" missed) refresh\(es\)\{0,1\} missed ($discarded frames\{0,1\} discarded, never shown)" \
    "$work/discard.out" || fail discard "the summary does not count the discarded frames ($report)"

# 3. The compositor ends under a run: the display went away, so exit 4, with the log and summary.
env OSTRIVAN_PLATFORM=sdl OSTRIVAN_TIMING_LOG="$work/gone.csv" "$program" >"$work/gone.out" 2>"$work/gone.err" &
pid=$!
press_start "$work/gone.err" "$pid" 120
wait_for_rows "$work/gone.csv" 30 "$pid" 60
# A second program on the same compositor, natively on Wayland (no DISPLAY), is refused before it
# shows anything.
env -u DISPLAY OSTRIVAN_PLATFORM=sdl timeout 20 "$program" >"$work/second.out" 2>"$work/second.err"
status=$?
[ "$status" = 2 ] && [ "$(wc -l <"$work/second.err")" -eq 1 ] &&
    grep -q "^ostrivan: another Ostrivan already runs on the Wayland display 'ostrivan-wayland'" "$work/second.err" ||
    fail second "exit status $status, not refused"
stop_weston
wait_for_exit "$pid" 20
status=$?
[ "$status" = 4 ] || fail gone "exit status $status, not 4"
grep -qx "ostrivan: the Wayland compositor went away; the run ends" "$work/gone.err" || fail gone "the reason is not named"
grep -q "^timing: [0-9]* frames\{0,1\} presented" "$work/gone.out" || fail gone "no summary"
# A Present cut short by the compositor's end has no return time: empty, never 0.
awk -F, '/^[0-9]/ && $5 == "0" { exit 1 }' "$work/gone.csv" || fail gone "a frame's present_return_us is 0"
exit "$FAILED"
