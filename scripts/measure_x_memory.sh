#!/usr/bin/env bash
# Peak memory (maximum resident set, /usr/bin/time) of the tool on X beside the same run headless:
# the settings dialog, Return, then the moving bars for a few seconds and Escape, under Xvfb, once
# through X Present and once through SDL's renderer (OSTRIVAN_X_PRESENT=off); headless, the same
# frames on the virtual display. Usage: scripts/measure_x_memory.sh BUILD [SIZES...] (default
# 1920x1080 3840x2160; DISPLAY_NUMBER=122 in the environment). Prints one Markdown table.
set -euo pipefail
build=$1
shift
sizes=${*:-1920x1080 3840x2160}
display=${DISPLAY_NUMBER:-122}
work=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

wait_for_window() {  # NAME WIDTH HEIGHT: true once a visible window of that name and size shows
    for _ in $(seq 600); do
        for window in $(DISPLAY=:$display xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
            DISPLAY=:$display xdotool getwindowgeometry "$window" 2>/dev/null | grep -q "Geometry: $2x$3" && return 0
        done
        sleep 0.1
    done
    return 1
}

on_x() {  # SIZE X_PRESENT: the peak in kB of one run on the X server (a second try if one fails)
    local peak
    peak=$(on_x_once "$@")
    [ "$peak" = n/a ] && peak=$(on_x_once "$@")
    echo "$peak"
}

on_x_once() {
    local w=${1%x*} h=${1#*x}
    DISPLAY=:$display DBUS_SESSION_BUS_ADDRESS=disabled: OSTRIVAN_PLATFORM=sdl OSTRIVAN_X_PRESENT=$2 \
        /usr/bin/time -f '%M' -o "$work/rss" "$build/ostrivan" >/dev/null 2>&1 &
    local run=$!
    wait_for_window Ostrivan 335 101 || { kill "$run" 2>/dev/null; wait "$run"; echo n/a; return; }
    DISPLAY=:$display xdotool key Return
    wait_for_window Ostrivan "$w" "$h" || { kill "$run" 2>/dev/null; wait "$run"; echo n/a; return; }
    DISPLAY=:$display xdotool key Right Right
    sleep 3
    DISPLAY=:$display xdotool key Escape
    wait "$run" || true
    cat "$work/rss"
}

headless() {  # SIZE: the peak in kB of the same frames on the virtual display
    printf 'dialog key Return\nat 1 key Right\nat 2 key Right\n' >"$work/script"
    OSTRIVAN_PLATFORM=virtual OSTRIVAN_VIRTUAL_MODES="$1@60" OSTRIVAN_VIRTUAL_DESKTOP="$1@60" \
        OSTRIVAN_VIRTUAL_FRAMES=180 OSTRIVAN_SCRIPT="$work/script" \
        /usr/bin/time -f '%M' -o "$work/rss" "$build/ostrivan" >/dev/null 2>&1
    cat "$work/rss"
}

mb() { awk -v k="$1" 'BEGIN { if (k == "n/a") print "n/a"; else printf "%.1f", k / 1024 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "n/a") print ""; else printf "%.2fx", a / b }'; }

echo "| size | headless MB | X Present MB | vs headless | SDL renderer MB | vs headless |"
echo "|---|---|---|---|---|---|"
for size in $sizes; do
    Xvfb ":$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    sleep 1.5
    base=$(headless "$size")
    present=$(on_x "$size" on)
    renderer=$(on_x "$size" off)
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null || true
    xvfb=
    echo "| $size | $(mb "$base") | $(mb "$present") | $(ratio "$present" "$base") | $(mb "$renderer") | $(ratio "$renderer" "$base") |"
done
