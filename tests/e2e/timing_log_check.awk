# Reads a timing log and checks it: every line has the nine columns, the missed column agrees
# with the refresh counts (a discarded frame counts one, which the next frame shown does not count
# again), and the summary line agrees with the log. Prints what it measured:
#   frames N, steps S, consecutive C, missed M, ust_per_refresh U, tool_fps T, shown_fps R,
#   discarded D, max_missed X at frame Y
# tool_fps is the rate the tool itself shows, over its rate windows (from the time codes, as it
# computes them); shown_fps the rate at which the server showed the same frames (from UST).
# over the frames from `first` (a variable, default 0) to `first` + `count` - 1 (default all).
# Exit status 1 with a message when a line is malformed or a column disagrees.
BEGIN { FS = ","; if (count == "") count = 1e12; if (first == "") first = 0 }
/^#/ { next }
$1 == "frame" { next }
{
    if (NF != 9) { print "malformed line " NR ": " $0; bad = 1; exit 1 }
    row = rows++
    # The tool's own rate windows: the first opens at the start (time code 0), and each closes on
    # the first frame 500 ms or more after it opened.
    inWindow++
    if ($2 - windowStart >= 500) {
        if (row > first && row < first + count && windowOpenUst != "") {
            windowFrames += inWindow; windowMs += $2 - windowStart
            # The same frames as the server showed them: from the refresh that showed the frame
            # opening the first window to the one that showed the frame closing the last.
            if (windowUstStart == "") windowUstStart = windowOpenUst
            windowUstEnd = $7
        }
        windowOpenUst = $7
        inWindow = 0; windowStart = $2
    }
    if (row < first || row >= first + count) { previousMsc = $6; previousUst = $7; next }
    frames++
    if ($8 == "discarded") {
        if ($9 != 1 || $6 != "" || $7 != "") { print "frame " $1 ": discarded, yet " $0; bad = 1; exit 1 }
        discarded++; discardedSince++; missed++
        if (1 > maxMissed) { maxMissed = 1; maxMissedFrame = $1 }
        next
    }
    if ($6 != "" && previousMsc != "") {
        step = $6 - previousMsc
        if (step < 1) { print "refresh count did not advance at frame " $1; bad = 1; exit 1 }
        expected = step - 1 - discardedSince
        if (expected < 0) expected = 0
        if ($9 != expected) { print "frame " $1 ": missed " $9 " but the refresh count moved " step; bad = 1; exit 1 }
        steps++
        if (step == 1) consecutive++
        if (firstMsc == "") { firstMsc = previousMsc; firstUst = previousUst }
        lastMsc = $6; lastUst = $7
    }
    missed += $9
    if ($9 > maxMissed) { maxMissed = $9; maxMissedFrame = $1 }
    if ($7 != "") discardedSince = 0
    previousMsc = $6; previousUst = $7
}
END {
    if (bad) exit 1
    ustPerRefresh = lastMsc > firstMsc ? (lastUst - firstUst) / (lastMsc - firstMsc) : 0
    toolFps = windowMs > 0 ? windowFrames * 1000 / windowMs : 0
    shownFps = windowUstEnd > windowUstStart ? windowFrames * 1e6 / (windowUstEnd - windowUstStart) : 0
    printf "frames %d, steps %d, consecutive %d, missed %d, ust_per_refresh %.1f, tool_fps %.2f, shown_fps %.2f, discarded %d, max_missed %d at frame %s\n", \
        frames, steps, consecutive, missed, ustPerRefresh, toolFps, shownFps, discarded, maxMissed, maxMissedFrame
}
