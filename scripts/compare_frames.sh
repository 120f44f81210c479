#!/bin/sh
# Compares the pictures of two builds of the tool byte for byte, for changes that must not alter a
# single pixel (speed work): every pattern in every layout at three sizes, headless, through pattern
# switches by keys and clicks, lost focus, a lost and restored device, a refused device context and
# stalls (the warning); then narrow and tiny modes, where text overlaps text and the bars, and three
# runs that once showed wrong pixels there. Build the tool before the change (the build of 1d90b9e
# draws every pixel of every frame), then
#   scripts/compare_frames.sh BEFORE/ostrivan AFTER/ostrivan [FRAMES]
# One line per run; exits 1 when any picture differs or a run fails. FRAMES (default 150) per run;
# a run at 3840x2160 writes FRAMES pictures of up to 33 MB each twice, so keep it small there.
set -u
before=$1
after=$2
frames=${3:-150}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
FAILED=0

# The events: the pattern changes every 10 frames or so, by keys and by clicks, and everything that
# drops a frame's picture or makes the next one start from a different state happens at least once.
awk -v frames="$frames" 'BEGIN {
    for (b = 0; b + 50 <= frames; b += 50) {
        print "at " b + 7 " key Right"
        print "at " b + 15 " click left"
        print "at " b + 21 " stall 40"
        print "at " b + 24 " key Right"
        print "at " b + 30 " lose-device"
        print "at " b + 33 " restore-device"
        print "at " b + 38 " deactivate"
        print "wait 100 activate"
        print "at " b + 44 " key Left"
    }
}' >"$work/events"

# run NAME PROGRAM LAYOUT_KEY DESKTOP
run() {
    mkdir -p "$work/$1"
    { [ -n "$3" ] && echo "dialog key $3"; echo "dialog key Return"; cat "$work/events"; } >"$work/$1.script"
    OSTRIVAN_PLATFORM=virtual OSTRIVAN_SCRIPT="$work/$1.script" OSTRIVAN_VIRTUAL_FRAMES="$frames" \
        OSTRIVAN_VIRTUAL_MODES="$4@60" OSTRIVAN_VIRTUAL_DESKTOP="$4@60" OSTRIVAN_VIRTUAL_CLOCK=3599000 \
        OSTRIVAN_VIRTUAL_FAIL=GetDC@40 OSTRIVAN_CAPTURE="$work/$1" "$2" >/dev/null 2>"$work/$1.err"
}

# compare NAME: the two runs' pictures, one line, and FAILED set when any differs or is missing.
compare() {
    total=$(ls "$work/before" | wc -l)
    differ=0
    for f in "$work/before"/*; do
        cmp -s "$f" "$work/after/$(basename "$f")" || differ=$((differ + 1))
    done
    [ "$(ls "$work/after" | wc -l)" -eq "$total" ] || differ=$((differ + 1))
    echo "$1: $total pictures, $differ differ"
    [ "$differ" -eq 0 ] && [ "$total" -gt 0 ] || FAILED=1
    rm -rf "$work/before" "$work/after"
}

# case NAME SIZE FRAMES CAPTURED SCRIPT_LINES...: one run of each build with its own script.
case_run() {
    name=$1 size=$2 count=$3 captured=$4
    shift 4
    printf '%s\n' "$@" >"$work/case.script"
    for build in before after; do
        program=$before
        [ "$build" = after ] && program=$after
        mkdir -p "$work/$build"
        OSTRIVAN_PLATFORM=virtual OSTRIVAN_SCRIPT="$work/case.script" OSTRIVAN_VIRTUAL_FRAMES="$count" \
            OSTRIVAN_VIRTUAL_MODES="$size@60" OSTRIVAN_VIRTUAL_DESKTOP="$size@60" OSTRIVAN_CAPTURE="$work/$build" \
            OSTRIVAN_CAPTURE_FRAMES="$captured" "$program" >/dev/null 2>"$work/$build.err" ||
            { echo "$name: the build $build failed"; FAILED=1; }
    done
    compare "$name"
}

for size in 1024x768 1920x1080 3840x2160 101x999 17x13 160x120 999x101; do
    w=${size%x*}
    h=${size#*x}
    for layout in clone:"":$size hspan:alt+h:$((2 * w))x$h vspan:alt+v:${w}x$((2 * h)); do
        name=${layout%%:*}
        rest=${layout#*:}
        key=${rest%%:*}
        desktop=${rest#*:}
        run before "$before" "$key" "$desktop" || { echo "$size $name: the build before failed"; FAILED=1; }
        run after "$after" "$key" "$desktop" || { echo "$size $name: the build after failed"; FAILED=1; }
        compare "$size $name ($desktop)"
    done
done

case_run "101x999 bars, the version over the warning" 101x999 60 0-59 "dialog key Return" "at 7 key BackSpace"
case_run "17x13 log" 17x13 3 0-2 "dialog key Return"
case_run "160x120 bars after 31739 frames" 160x120 31778 31730-31777 "dialog key Return" "at 31739 key Left"
exit "$FAILED"
