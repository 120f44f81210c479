#!/bin/sh
# The SDL backend on an X server: the output covers the screen with the exact colours sent (bit
# replication, full green stays 255), frames never come faster than the mode's refresh (a busy
# machine may make them late, which only the benchmarks measure), Escape arrives as a key; through
# X Present and through the window surface used without it.
# Usage: sdl_output.sh PATH_TO_sdl_output_check
. "$(dirname "$0")/e2e_common.sh"
run_inside_xvfb "$@"

check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
FAILED=0

# Both ways frames reach an X screen: X Present, and the window's own surface it falls back to.
for path in on off; do
    OSTRIVAN_PLATFORM=sdl OSTRIVAN_X_PRESENT=$path "$check" >"$work/out" 2>&1 &
    pid=$!
    if ! wait_for_line "$work/out" ready "$pid" 60; then
        cat "$work/out"
        echo "X Present $path: the check program did not get ready"
        kill "$pid" 2>/dev/null
        exit 1
    fi
    # The frames are all sent once "ready" is printed, but on a busy machine the server may still
    # be drawing them: the red corner is waited for before the picture is read whole.
    if ! wait_for_pixel "$work/shot.rgb" 5 5 "255 0 0" 10; then
        echo "X Present $path: the red corner did not show; the windows on the screen:"
        xwininfo -root -tree | grep -v "has no name" | head -n 20
    fi
    # Rows of several colours, then rows of one colour (which X Present has the server fill).
    expect_pixel "$work/shot.rgb" 5 5 "255 0 0" "X Present $path: red corner"
    expect_pixel "$work/shot.rgb" 300 100 "0 255 0" "X Present $path: full green"
    expect_pixel "$work/shot.rgb" 700 100 "255 255 255" "X Present $path: white"
    expect_pixel "$work/shot.rgb" 300 400 "0 255 0" "X Present $path: full green rows"
    expect_pixel "$work/shot.rgb" 1000 500 "0 255 0" "X Present $path: full green rows, right"
    expect_pixel "$work/shot.rgb" 1000 760 "0 65 132" "X Present $path: dark blue rows"
    xdotool key Escape
    # Once, on a machine loaded far beyond its cores, no Escape arrived within a minute. The key is
    # pressed once more after 15 s (the program ends at the first Escape it gets, so a second
    # press changes nothing else), and which window held the keyboard is written down, so a key
    # that goes astray says where it went.
    if ! wait_while_running "$pid" 15; then
        echo "X Present $path: still running 15 s after Escape; keyboard focus on window $(xdotool getwindowfocus 2>&1)"
        xdotool key Escape
    fi
    wait "$pid"
    status=$?
    cat "$work/out"
    [ "$status" -eq 0 ] || { echo "X Present $path: the check program ended with $status"; FAILED=1; }
    grep -q "^event KeyDown target=output vk=27 alt=0$" "$work/out" || { echo "X Present $path: no Escape on the output"; FAILED=1; }
done
exit "$FAILED"
