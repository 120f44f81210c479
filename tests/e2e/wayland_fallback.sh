#!/bin/sh
# A Wayland compositor without an input seat (weston's headless backend), with Xwayland beside it.
# SDL 2.26 crashes inside SDL_Init there, so the program must never hand it that compositor:
#  1. WAYLAND_DISPLAY names the seatless compositor and DISPLAY its Xwayland: the program says why
#     it does not take Wayland, runs through X Present on Xwayland, and its timing log and summary
#     label the times as Xwayland's estimates.
#  2. No X display besides: the program ends cleanly with no display, no crash.
#  3. The user's own SDL_VIDEODRIVER=wayland on that compositor: the same clean end, no crash.
# Usage: wayland_fallback.sh PATH_TO_ostrivan
. "$(dirname "$0")/e2e_common.sh"
. "$(dirname "$0")/wayland_common.sh"
require_weston
if ! command -v Xwayland >/dev/null 2>&1 || ! command -v xdotool >/dev/null 2>&1; then
    echo "Xwayland or xdotool is missing: skipped"
    exit 77
fi

program=$1
work=$(mktemp -d)
trap 'stop_weston; rm -rf "$work"' EXIT
FAILED=0
unset SDL_VIDEODRIVER

start_weston ostrivan-seatless --backend=headless-backend.so --xwayland || exit 1
# weston names the X display it gives Xwayland (started at the first X client).
tries=100
xdisplay=
while [ -z "$xdisplay" ] && [ "$tries" -gt 0 ]; do
    xdisplay=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | head -n 1)
    sleep 0.1
    tries=$((tries - 1))
done
[ -n "$xdisplay" ] || { echo "weston started no Xwayland:"; sed 's/^/  weston: /' "$work/weston.log"; exit 1; }
note="ostrivan: the Wayland compositor offers no input seat (wl_seat), where SDL cannot start"

# 1. Through Xwayland, labelled as its estimates.
DISPLAY=$xdisplay
export DISPLAY
env OSTRIVAN_PLATFORM=sdl OSTRIVAN_TIMING_LOG="$work/xwayland.csv" "$program" >"$work/xwayland.out" 2>"$work/xwayland.err" &
pid=$!
if wait_for_window Ostrivan "$DIALOG_W" "$DIALOG_H" "$pid" 60 >/dev/null; then
    press_start "$work/xwayland.err" "$pid" 60
    wait_for_rows "$work/xwayland.csv" 30 "$pid" 60
    xdotool key Escape
else
    fail xwayland "no settings dialog on Xwayland"
fi
wait_for_exit "$pid" 20
status=$?
[ "$status" = 0 ] || fail xwayland "exit status $status"
grep -q "^$note: using X11 (Xwayland) instead$" "$work/xwayland.err" || fail xwayland "the fallback is not named"
grep -q "^ostrivan: presenting through X Present on Xwayland .*its times are Xwayland's estimates" "$work/xwayland.err" ||
    fail xwayland "the Xwayland path is not named"
grep -q "^# path: xwayland-present (estimates, not the display's" "$work/xwayland.csv" ||
    fail xwayland "the log does not label Xwayland's times as estimates"
[ "$(rows "$work/xwayland.csv")" -ge 30 ] || fail xwayland "fewer than 30 frames logged"
grep -q "^timing: .*; path: xwayland-present (estimates, not the display's" "$work/xwayland.out" ||
    fail xwayland "the summary does not repeat the label"

# 2 and 3. No X display: a clean end without a display, whoever chose the driver.
while read -r name settings; do
    env -u DISPLAY OSTRIVAN_PLATFORM=sdl $settings timeout 30 "$program" >"$work/$name.out" 2>"$work/$name.err"
    status=$?
    # 128 and above: ended by a signal (SIGSEGV is 139), the crash this guards against.
    [ "$status" -lt 128 ] || fail "$name" "exit status $status"
    grep -qx "Error: Failed Direct3DCreate9" "$work/$name.err" || fail "$name" "no clean failure without a display"
    grep -q "^$note" "$work/$name.err" || fail "$name" "the missing seat is not named"
done <<'CASES'
no-x-display
user-chose-wayland SDL_VIDEODRIVER=wayland
CASES
exit "$FAILED"
