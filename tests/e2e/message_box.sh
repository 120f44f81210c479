#!/bin/sh
# A start-up failure on a real display: with the device's creation refused (OSTRIVAN_SDL_FAIL), Start
# in the settings dialog leads to the message box titled "Error" on the screen with the text
# "Failed CreateDevice"; Return dismisses it and the program exits with code 1. The error is not
# also written to standard error: that line only stands in for a box that cannot be shown.
# Usage: message_box.sh PATH_TO_ostrivan
. "$(dirname "$0")/e2e_common.sh"
run_inside_xvfb "$@"

program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
FAILED=0

OSTRIVAN_PLATFORM=sdl OSTRIVAN_SDL_FAIL=CreateDevice "$program" >"$work/out" 2>"$work/err" &
pid=$!
wait_for_window Ostrivan "$DIALOG_W" "$DIALOG_H" "$pid" 30 >/dev/null || { echo "no settings dialog"; cat "$work/err"; exit 1; }
xdotool key Return

# The box is a top-level window named by its title. SDL names it in UTF-8 only (WM_NAME of type
# UTF8_STRING), which xdotool's name search does not read; xwininfo's tree shows it.
box=""
tries=200
while [ -z "$box" ] && [ "$tries" -gt 0 ] && kill -0 "$pid" 2>/dev/null; do
    box=$(xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "Error": .*/\1/p' | head -n 1)
    [ -n "$box" ] || sleep 0.1
    tries=$((tries - 1))
done
if [ -z "$box" ]; then
    echo "no message box titled Error"
    xwininfo -root -tree
    cat "$work/err"
    FAILED=1
else
    sleep 0.5  # drawn
    geometry=$(xwininfo -id "$box")
    x=$(echo "$geometry" | sed -n 's/.*Absolute upper-left X: *//p')
    y=$(echo "$geometry" | sed -n 's/.*Absolute upper-left Y: *//p')
    w=$(echo "$geometry" | sed -n 's/.*Width: *//p')
    h=$(echo "$geometry" | sed -n 's/.*Height: *//p')
    # The text, read by its shape: the box draws it light on a dark face in a fixed-width font, one
    # line above the button. Its columns of ink, left to right, must fall into the glyphs of
    # "Failed CreateDevice": 6, a word space, then 12.
    take_screenshot "$work/screen.rgb"
    shape=$(convert -size "${SCREEN_W}x${SCREEN_H}" -depth 8 "rgb:$work/screen.rgb" -crop "${w}x$((h / 2))+${x}+${y}" \
        +repage -colorspace Gray -threshold 60% -trim +repage -scale 'x1!' -depth 8 gray:- |
        od -An -tu1 -v | tr -s ' ' '\n' | awk 'NF { printf "%s", ($1 > 0) ? "#" : "." }')
    words=$(echo "$shape" | sed 's/\.\.\.\.*/ /g' | awk '{ for (i = 1; i <= NF; i++) printf "%s%d", (i > 1 ? " " : ""), split($i, g, /\.+/) }')
    [ "$words" = "6 12" ] || { echo "the box's text does not read as Failed CreateDevice: glyphs $words ($shape)"; FAILED=1; }
    [ "$w" -gt 100 ] || { echo "the box is ${w} pixels wide: too narrow for its text"; FAILED=1; }
    xdotool windowfocus "$box"
    xdotool key Return
fi

wait_for_exit "$pid" 20
status=$?
[ "$status" -eq 1 ] || { echo "exit status $status"; cat "$work/err"; FAILED=1; }
if grep -q "Failed CreateDevice" "$work/err"; then
    echo "the error went to standard error: SDL could not show the box"
    cat "$work/err"
    FAILED=1
fi
exit "$FAILED"
