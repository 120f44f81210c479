#!/bin/sh
# Peak memory (maximum resident set size) of the program headless and on an X server, per size:
# headless (the virtual display, the same 300 frames), the settings dialog alone, and a run of 300
# frames through X Present and through the window surface used without it (OSTRIVAN_X_PRESENT=off).
# Each X case runs in an Xvfb of that size; the dialog's figure is read from /proc before Start.
# The CPU column is the whole run's (start-up and dialog included), user plus system time.
# Usage: measure_memory.sh PATH_TO_ostrivan [DISPLAY_NUMBER] (SIZES="1920x1080 3840x2160")
set -u
program=$1
number=${2:-123}
sizes=${SIZES:-"1920x1080 3840x2160"}
frames=300
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# peak_kb PID: the process's high-water mark of resident memory, in kB.
peak_kb() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }

# rows: the frames the timing log holds so far.
rows() { n=$(grep -c '^[0-9]' "$work/log.csv" 2>/dev/null); echo "${n:-0}"; }

# run_on_x SIZE X_PRESENT: prints "DIALOG_KB RUN_KB USER_S SYSTEM_S" for one run of $frames frames.
run_on_x() {
    env OSTRIVAN_PLATFORM=sdl OSTRIVAN_X_PRESENT="$2" /usr/bin/time -f "%M %U %S" -o "$work/time" \
        "$program" --timing-log "$work/log.csv" >/dev/null 2>"$work/err" &
    timed=$!
    tries=300
    while [ -z "$(xdotool search --name '^Ostrivan$' 2>/dev/null)" ] && [ "$tries" -gt 0 ]; do
        sleep 0.1
        tries=$((tries - 1))
    done
    sleep 1
    pid=$(pgrep -P "$timed" | head -n 1)
    dialog=$(peak_kb "$pid")
    tries=600
    while [ "$(rows)" -lt "$frames" ] && [ "$tries" -gt 0 ]; do
        xdotool key Return 2>/dev/null  # until the output is up; the output ignores it
        sleep 0.2
        tries=$((tries - 1))
    done
    [ "$(rows)" -ge "$frames" ] || echo "X_PRESENT=$2: only $(rows) frames" >&2
    xdotool key Escape
    wait "$timed"
    echo "$dialog $(cat "$work/time")"
    rm -f "$work/log.csv"
}

echo "| size | headless | dialog on X | X Present | window surface (OSTRIVAN_X_PRESENT=off) | CPU of the run, X Present / window surface |"
echo "|---|---|---|---|---|---|"
for size in $sizes; do
    headless=$(OSTRIVAN_PLATFORM=virtual OSTRIVAN_VIRTUAL_DESKTOP="$size@60" OSTRIVAN_VIRTUAL_MODES="$size@60" \
        OSTRIVAN_VIRTUAL_FRAMES=$frames /usr/bin/time -f "%M" -o "$work/time" "$program" >/dev/null 2>&1; cat "$work/time")
    Xvfb ":$number" -screen 0 "${size}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb=$!
    sleep 2
    export DISPLAY=":$number"
    present=$(run_on_x "$size" on)
    surface=$(run_on_x "$size" off)
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null
    mb() { awk -v kb="$1" 'BEGIN {printf "%.0f MB", kb / 1024}'; }
    cpu() { echo "$1" | awk '{printf "%.2f s", $3 + $4}'; }
    echo "| $size | $(mb "$headless") | $(mb "$(echo "$present" | cut -d' ' -f1)") | $(mb "$(echo "$present" | cut -d' ' -f2)") |" \
        "$(mb "$(echo "$surface" | cut -d' ' -f2)") | $(cpu "$present") / $(cpu "$surface") |"
done
