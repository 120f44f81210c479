#!/bin/sh
# The soak: the whole program on the virtual display for many frames in each layout, with a script
# that keeps changing the pattern (keys, clicks), takes the focus away and gives it back, loses the
# device and restores it, and stalls frames, with the millisecond clock started just before its
# 32-bit wrap. While it runs, resident memory and open file descriptors are sampled from /proc:
# after the warm-up neither may grow. Every run must end with exit code 0 and nothing reported on
# standard error (a sanitizer build reports there and stops the run).
# Usage: soak.sh PATH_TO_ostrivan FRAMES_PER_LAYOUT
#   scripts/soak.sh runs the full soak (100,050 frames a layout: the frame counter wraps at 99999);
#   the test suite runs a short one.
set -u
program=$1
frames=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
FAILED=0

# How much resident memory may grow after the warm-up, in kB, and how the run is divided: the first
# third is warm-up (fonts and glyphs are made on first use), the last third is compared with it.
GROWTH_LIMIT_KB=${SOAK_GROWTH_LIMIT_KB:-1024}

# write_script FRAMES LAYOUT_KEY: every 100 frames the pattern steps through all three by keys and
# clicks, the application loses the focus for 250 ms, the device is lost for 5 frames, a frame stalls.
write_script() {
    awk -v frames="$1" -v layout="$2" 'BEGIN {
        if (layout != "") print "dialog key " layout
        print "dialog key Return"
        for (b = 0; b + 100 <= frames; b += 100) {
            print "at " b + 10 " key Right"
            print "at " b + 20 " click left"
            print "at " b + 30 " stall 40"
            print "at " b + 40 " key Left"
            print "at " b + 50 " deactivate"
            print "wait 250 activate"
            print "at " b + 60 " lose-device"
            print "at " b + 65 " restore-device"
            print "at " b + 70 " click right"
            print "at " b + 80 " key space"
            print "at " b + 85 " key Return"
            print "at " b + 90 " key BackSpace"
        }
    }'
}

# In a sanitizer build, freed memory waits in AddressSanitizer's quarantine (256 MB by default) before
# it is reused; a small one lets resident memory settle within a short run, as it would without it
# (use after free is still caught for the most recent megabyte of frees).
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=1"
export ASAN_OPTIONS

# soak NAME LAYOUT_KEY DESKTOP: one run, sampled five times a second.
soak() {
    name=$1
    write_script "$frames" "$2" >"$work/$name.script"
    OSTRIVAN_PLATFORM=virtual OSTRIVAN_SCRIPT="$work/$name.script" OSTRIVAN_VIRTUAL_FRAMES="$frames" \
        OSTRIVAN_VIRTUAL_MODES=800x600@60,1024x768@60,2048x768@60,1024x1536@60 OSTRIVAN_VIRTUAL_DESKTOP="$3" \
        OSTRIVAN_VIRTUAL_CLOCK=4294957296 "$program" >"$work/$name.out" 2>"$work/$name.err" &
    pid=$!
    : >"$work/$name.samples"
    while kill -0 "$pid" 2>/dev/null; do
        rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
        fds=$(ls "/proc/$pid/fd" 2>/dev/null | wc -l)
        [ -n "$rss" ] && echo "$rss $fds" >>"$work/$name.samples"
        sleep 0.2
    done
    wait "$pid"
    status=$?
    [ "$status" -eq 0 ] || { echo "$name: exit status $status"; FAILED=1; }
    # Standard error holds the two affinity lines and nothing else.
    if grep -v '^ProcessAffinityMask:' "$work/$name.err" | grep -q .; then
        echo "$name: standard error:"
        head -n 40 "$work/$name.err"
        FAILED=1
    fi
    awk -v name="$name" -v limit="$GROWTH_LIMIT_KB" '
        { rss[NR] = $1; fds[NR] = $2 }
        END {
            if (NR < 6) { printf "%s: %d samples, too short to judge growth\n", name, NR; exit 0 }
            warm = int(NR / 3); last = NR - int(NR / 3) + 1
            base = 0; basefd = 0
            for (i = 1; i <= warm; i++) { if (rss[i] > base) base = rss[i]; if (fds[i] > basefd) basefd = fds[i] }
            top = 0; topfd = 0
            for (i = last; i <= NR; i++) { if (rss[i] > top) top = rss[i]; if (fds[i] > topfd) topfd = fds[i] }
            printf "%s: %d samples; resident %d kB after warm-up, at most %d kB at the end; %d then %d descriptors\n",
                name, NR, base, top, basefd, topfd
            if (top - base > limit) { printf "%s: resident memory grew by %d kB\n", name, top - base; exit 1 }
            if (topfd > basefd) { printf "%s: open file descriptors grew\n", name; exit 1 }
        }' "$work/$name.samples" || FAILED=1
}

soak clone "" 1024x768@60
soak horizontal alt+h 2048x768@60
soak vertical alt+v 1024x1536@60
exit "$FAILED"
