#!/bin/sh
# The refresh chosen on the command line on an X server whose modes really switch (Xorg with the
# dummy driver, one size at 60, 144 and 240 Hz): --refresh 144 at the desktop's own size switches
# the display to the 144 Hz mode, the timing log names it, and Escape gives the desktop its 60 Hz
# back; a refresh the size lacks is refused in one line, with exit code 2, before the mode changes.
# (X Present runs on the server's own clock here, so the frames' timing is not checked.)
# Usage: xorg_refresh.sh PATH_TO_ostrivan
. "$(dirname "$0")/e2e_common.sh"

program=$1
. "$(dirname "$0")/xorg_dummy.sh"
FAILED=0

# 1344 x 806 pixels a frame: 65 MHz gives 60 Hz, 156 MHz 144 Hz, 260 MHz 240 Hz.
start_dummy_xorg 300.0 '"1024x768" "1024x768_144" "1024x768_240"' 1024 768 <<'MODES'
    Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
    Modeline "1024x768_144" 156.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
    Modeline "1024x768_240" 260.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
MODES

# The rate of the mode the screen runs at now, whole hertz (xrandr marks it with '*').
current_rate() {
    xrandr | awk '/\*/ { for (i = 2; i <= NF; i++) if ($i ~ /\*/) { sub(/[*+]+/, "", $i); printf "%d\n", $i + 0.5; exit } }'
}

# wait_for_rate HZ SECONDS
wait_for_rate() {
    tries=$(($2 * 10))
    while [ "$tries" -gt 0 ]; do
        [ "$(current_rate)" = "$1" ] && return 0
        sleep 0.1
        tries=$((tries - 1))
    done
    return 1
}

wait_for_rate 60 10 || { echo "the server did not start at 60 Hz (it runs at $(current_rate) Hz)"; exit 1; }

# 1. --refresh 144 at the desktop's size: the mode switches, the log says so, Escape goes back.
OSTRIVAN_PLATFORM=sdl "$program" --refresh 144 --timing-log "$work/run.csv" >"$work/run.out" 2>"$work/run.err" &
pid=$!
if dialog=$(wait_for_window Ostrivan "$DIALOG_W" "$DIALOG_H" "$pid" 30); then
    xdotool windowfocus "$dialog" key Return
    wait_for_rate 144 10 || { echo "144: the display runs at $(current_rate) Hz"; FAILED=1; }
    sleep 1
    xdotool key Escape
else
    echo "144: no settings dialog"
    FAILED=1
fi
wait_for_exit "$pid" 20
status=$?
[ "$status" -eq 0 ] || { echo "144: exit status $status"; cat "$work/run.err"; FAILED=1; }
wait_for_rate 60 5 || { echo "144: the desktop was left at $(current_rate) Hz"; FAILED=1; }
[ "$(head -1 "$work/run.csv")" = "# mode: 1024x768 144 Hz (chosen by --refresh 144)" ] ||
    { echo "144: the log's mode line is '$(head -1 "$work/run.csv")'"; FAILED=1; }
grep -q "; mode 1024x768 144 Hz (chosen by --refresh 144); path: " "$work/run.out" ||
    { echo "144: the summary does not name the mode"; cat "$work/run.out"; FAILED=1; }

# 2. A refresh the size lacks: one line with the rates it offers, exit code 2, the mode untouched.
OSTRIVAN_PLATFORM=sdl "$program" --refresh 100 >"$work/refused.out" 2>"$work/refused.err" &
pid=$!
if dialog=$(wait_for_window Ostrivan "$DIALOG_W" "$DIALOG_H" "$pid" 30); then
    xdotool windowfocus "$dialog" key Return
fi
wait_for_exit "$pid" 20
status=$?
[ "$status" -eq 2 ] || { echo "100: exit status $status, expected 2"; FAILED=1; }
[ "$(cat "$work/refused.err")" = "ostrivan: --refresh 100: 1024x768 offers 60, 144 and 240 Hz" ] ||
    { echo "100: refused with:"; cat "$work/refused.err"; FAILED=1; }
[ "$(current_rate)" = 60 ] || { echo "100: the display runs at $(current_rate) Hz"; FAILED=1; }

exit $FAILED
