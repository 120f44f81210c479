#!/bin/sh
# The program on an X server whose modes really switch (Xorg with the dummy driver): a run at a
# size other than the desktop's switches the display's mode, and every way out gives the desktop
# its mode back: Escape, focus away and back (the device lost and reset) then Escape, SIGTERM. A
# second program on the same display is refused before it touches anything. The output's
# connection killed while the server lives on: the desktop's mode given back, one line, exit code
# 4; the output destroyed by another client: closed as by Escape. With two heads side by side the
# dialog sits on the primary monitor, the span layout covers both heads, and Escape leaves both as
# they were. Last, the X server is killed under a run: one line, the timing log whole, its summary,
# exit code 4.
# Usage: xorg_modes.sh PATH_TO_ostrivan
. "$(dirname "$0")/e2e_common.sh"

program=$1
. "$(dirname "$0")/xorg_dummy.sh"
FAILED=0

start_dummy_xorg 200.0 '"1024x768" "800x600"' 2048 768 <<'MODES'
    Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
    Modeline "800x600" 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync
MODES
SCREEN_W=2048  # screenshots are of the whole (virtual) screen

# current_mode OUTPUT: the output's mode and place, e.g. 1024x768+0+0.
current_mode() {
    xrandr | sed -n "s/^$1 connected \(primary \)\{0,1\}\([0-9]*x[0-9]*+[0-9]*+[0-9]*\).*/\2/p"
}

# wait_for_mode OUTPUT MODE SECONDS
wait_for_mode() {
    tries=$(($3 * 10))
    while [ "$tries" -gt 0 ]; do
        [ "$(current_mode "$1")" = "$2" ] && return 0
        sleep 0.1
        tries=$((tries - 1))
    done
    return 1
}

# The keys that pick a size in the dialog's list: the program's modes, one entry a size, by width
# then height; the whole desktop of two heads, wider than any mode, is the last.
pick_keys() {
    index=$(xrandr | awk '/^ +[0-9]+x[0-9]+ /{print $1}' | sort -u -t x -k1,1n -k2,2n | grep -nx "$1" | cut -d: -f1)
    if [ -z "$index" ]; then
        echo End
    else
        echo Home
        i=1
        while [ "$i" -lt "$index" ]; do
            echo Down
            i=$((i + 1))
        done
    fi
}

# start_run NAME SIZE [KEYS]: runs the program, picks SIZE in the dialog (and presses KEYS, e.g. a
# layout), presses Start and waits for the display to run at that size.
start_run() {
    env OSTRIVAN_PLATFORM=sdl ${RUN_ENV:-} "$program" --timing-log "$work/$1.csv" >"$work/$1.out" 2>"$work/$1.err" &
    pid=$!
    dialog=$(wait_for_window Ostrivan "$DIALOG_W" "$DIALOG_H" "$pid" 30) || { echo "$1: no settings dialog"; return 1; }
    dialog_geometry=$(xdotool getwindowgeometry "$dialog" 2>/dev/null)
    xdotool windowfocus "$dialog" key alt+r $(pick_keys "$2") ${3:-}
    xdotool key Return
    wait_for_window Ostrivan "${2%x*}" "${2#*x}" "$pid" 30 >/dev/null || { echo "$1: no $2 output"; return 1; }
}

# end_run NAME STATUS: waits for the program's exit and checks its status and the desktop's mode.
end_run() {
    wait_for_exit "$pid" 20
    status=$?
    [ "$status" -eq "$2" ] || { echo "$1: exit status $status, expected $2"; cat "$work/$1.err"; FAILED=1; }
    wait_for_mode DUMMY0 1024x768+0+0 5 ||
        { echo "$1: the desktop was left at $(current_mode DUMMY0), not 1024x768"; FAILED=1; }
}

wait_for_mode DUMMY0 1024x768+0+0 10 || { echo "the server did not start at 1024x768"; exit 1; }

# 1. Escape. A headless-only variable is named once as ignored; the debug lines stay hidden.
if RUN_ENV=OSTRIVAN_VIRTUAL_FRAMES=5 start_run escape 800x600; then
    wait_for_mode DUMMY0 800x600+0+0 10 || { echo "escape: the mode never switched to 800x600"; FAILED=1; }
    xdotool key Escape
fi
end_run escape 0
[ "$(grep -c "^ostrivan: OSTRIVAN_VIRTUAL_FRAMES: read only by the headless display" "$work/escape.err")" -eq 1 ] ||
    { echo "escape: the ignored variable was not named once"; cat "$work/escape.err"; FAILED=1; }
grep -q "AffinityMask" "$work/escape.err" && { echo "escape: debug lines without OSTRIVAN_DEBUG"; FAILED=1; }

# 2. Focus to another window and back (the device is lost, then reset), then Escape; the debug
# lines asked for.
if RUN_ENV=OSTRIVAN_DEBUG=1 start_run focus 800x600; then
    wait_for_mode DUMMY0 800x600+0+0 10 || { echo "focus: the mode never switched to 800x600"; FAILED=1; }
    output=$(xdotool getwindowfocus)
    xlogo -geometry 200x200+10+10 2>/dev/null &
    other=$!
    logo=$(wait_for_window xlogo 200 200 "$other" 10) && xdotool windowfocus "$logo"
    wait_for_mode DUMMY0 1024x768+0+0 10 || { echo "focus: the desktop mode did not come back with the focus gone"; FAILED=1; }
    xdotool windowfocus "$output"
    wait_for_mode DUMMY0 800x600+0+0 10 || { echo "focus: the output did not take the mode back"; FAILED=1; }
    kill "$other"
    xdotool windowfocus "$output" key Escape
fi
end_run focus 0
[ "$(grep -c "^ProcessAffinityMask:[0-9A-F]\{8\}, SystemAffinityMask:[0-9A-F]\{8\}" "$work/focus.err")" -eq 2 ] ||
    { echo "focus: not the two debug lines with OSTRIVAN_DEBUG=1"; cat "$work/focus.err"; FAILED=1; }

# 3. SIGTERM; and a second program meanwhile, refused before it shows anything.
if start_run term 800x600; then
    wait_for_mode DUMMY0 800x600+0+0 10 || { echo "term: the mode never switched to 800x600"; FAILED=1; }
    OSTRIVAN_PLATFORM=sdl timeout 20 "$program" >"$work/second.out" 2>"$work/second.err"
    status=$?
    [ "$status" -eq 2 ] && [ "$(wc -l <"$work/second.err")" -eq 1 ] &&
        grep -q "^ostrivan: another Ostrivan already runs on display" "$work/second.err" ||
        { echo "second program: exit status $status"; cat "$work/second.err"; FAILED=1; }
    [ "$(current_mode DUMMY0)" = 800x600+0+0 ] || { echo "the second program changed the mode"; FAILED=1; }
    kill -TERM "$pid"
fi
end_run term 0

# 4. The output's connection killed (xdotool windowkill, as xkill does), the server living on: the
# program gives the desktop its mode back over a connection of its own and says so in one line;
# exit code 4, the timing log whole and its summary.
if start_run killed 800x600; then
    wait_for_mode DUMMY0 800x600+0+0 10 || { echo "killed: the mode never switched to 800x600"; FAILED=1; }
    output=$(wait_for_window Ostrivan 800 600 "$pid" 10) && sleep 1 && xdotool windowkill "$output"
fi
end_run killed 4
grep -qx "ostrivan: the X server closed the program's connection (the server runs on); the desktop's mode is restored; the run ends" \
    "$work/killed.err" || { echo "killed: not our one line"; cat "$work/killed.err"; FAILED=1; }
grep -q "^timing: [0-9]* frames\{0,1\} presented" "$work/killed.out" || { echo "killed: no summary"; FAILED=1; }
[ "$(tail -c 1 "$work/killed.csv" | od -An -c | tr -d ' ')" = '\n' ] || { echo "killed: the log ends mid-line"; FAILED=1; }

# The output destroyed by another client (xdotool windowclose) closes as Escape would: exit 0, the
# desktop's mode back.
if start_run closed 800x600; then
    wait_for_mode DUMMY0 800x600+0+0 10 || { echo "closed: the mode never switched to 800x600"; FAILED=1; }
    output=$(wait_for_window Ostrivan 800 600 "$pid" 10) && sleep 1 && xdotool windowclose "$output"
fi
end_run closed 0

# 5. Two heads side by side: the dialog on the primary one, the span layout over both.
xrandr --addmode DUMMY1 1024x768 && xrandr --output DUMMY1 --mode 1024x768 --right-of DUMMY0 ||
    { echo "no second head"; FAILED=1; }
# A full probe, so that programs asking only for the server's current state (SDL does) see the head.
xrandr >/dev/null
if start_run span 2048x768 alt+h; then
    geometry=$dialog_geometry
    x=$(echo "$geometry" | sed -n 's/.*Position: \([0-9]*\),.*/\1/p')
    [ "$x" = $(((1024 - DIALOG_W) / 2)) ] || { echo "span: the dialog is not centred on the primary head: $geometry"; FAILED=1; }
    # Each head shows a whole clock dial: its background at both ends of both heads.
    if wait_for_pixel "$work/span.rgb" 2 2 "0 65 132" 30; then
        for xy in "1021 2" "1026 2" "2045 765"; do
            expect_pixel "$work/span.rgb" "${xy% *}" "${xy#* }" "0 65 132" "span: clock background"
        done
    else
        echo "span: no clock on the first head"
        FAILED=1
    fi
    xdotool key Escape
fi
end_run span 0
wait_for_mode DUMMY1 1024x768+1024+0 5 || { echo "span: the second head was left at $(current_mode DUMMY1)"; FAILED=1; }

# 6. The X server killed under a run: our own line, the log whole, the summary, exit code 4.
if start_run death 1024x768; then
    sleep 1
    kill "$xorg_pid"
    wait "$xorg_pid" 2>/dev/null
    xorg_pid=
fi
wait_for_exit "$pid" 20
status=$?
[ "$status" -eq 4 ] || { echo "X server killed: exit status $status"; cat "$work/death.err"; FAILED=1; }
grep -qx "ostrivan: the X server went away; the run ends" "$work/death.err" ||
    { echo "X server killed: no line of ours"; cat "$work/death.err"; FAILED=1; }
grep -q "^timing: [0-9]* frames\{0,1\} presented" "$work/death.out" || { echo "X server killed: no summary"; FAILED=1; }
[ "$(tail -c 1 "$work/death.csv" | od -An -c | tr -d ' ')" = '\n' ] || { echo "X server killed: the log ends mid-line"; FAILED=1; }
exit "$FAILED"
