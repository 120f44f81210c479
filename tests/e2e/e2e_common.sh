# Shared by the end-to-end scripts: running inside a fresh Xvfb, waiting for a
# line of output, and reading pixels back from a screenshot.
SCREEN_W=1024
SCREEN_H=768
# The settings dialog's client size, by which the tests find its window.
DIALOG_W=335
DIALOG_H=101

# The test's X server has no session bus: libdbus is told so rather than trying to start one.
DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-disabled:}
export DBUS_SESSION_BUS_ADDRESS
# In the sanitizer build, memory errors and undefined behaviour are still checked here, but not
# leaks: the GL driver (Mesa) leaks once per process and SDL unloads it before the leak check
# runs, so its allocations cannot even be attributed, let alone suppressed.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export ASAN_OPTIONS

# Re-runs the calling script inside its own Xvfb unless it already is; skips (77) without Xvfb.
# The server picks a free display number itself (-displayfd), so runs side by side never meet on
# one number, as two `xvfb-run -a` started at once can.
run_inside_xvfb() {
    if [ "${E2E_INSIDE_XVFB:-}" = 1 ]; then
        return 0
    fi
    if ! command -v Xvfb >/dev/null 2>&1; then
        echo "Xvfb is missing: skipped"
        exit 77
    fi
    xvfb_dir=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -nolisten tcp -noreset \
        3>"$xvfb_dir/display" >"$xvfb_dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    tries=100
    while ! grep -q '^[0-9]' "$xvfb_dir/display" 2>/dev/null && [ "$tries" -gt 0 ]; do
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
        tries=$((tries - 1))
    done
    if ! grep -q '^[0-9]' "$xvfb_dir/display" 2>/dev/null; then
        echo "Xvfb did not start"
        cat "$xvfb_dir/xvfb.log"
        kill "$xvfb_pid" 2>/dev/null
        rm -rf "$xvfb_dir"
        exit 1
    fi
    status=0
    E2E_INSIDE_XVFB=1 DISPLAY=:$(head -n 1 "$xvfb_dir/display") sh "$0" "$@" || status=$?
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    rm -rf "$xvfb_dir"
    exit "$status"
}

# wait_for_line FILE TEXT PID SECONDS: true once FILE has a line TEXT; false when PID ends or time runs out.
wait_for_line() {
    tries=$(($4 * 10))
    while [ "$tries" -gt 0 ]; do
        grep -qx "$2" "$1" 2>/dev/null && return 0
        kill -0 "$3" 2>/dev/null || return 1
        sleep 0.1
        tries=$((tries - 1))
    done
    return 1
}

# take_screenshot RGBFILE: the whole screen as raw 8-bit RGB.
take_screenshot() {
    xwd -root -silent >"$1.xwd" && convert "$1.xwd" -depth 8 "rgb:$1"
}

# pixel RGBFILE X Y: prints "R G B".
pixel() {
    od -An -tu1 -j $((($3 * SCREEN_W + $2) * 3)) -N3 "$1" | tr -s ' ' | sed 's/^ //'
}

# expect_pixel RGBFILE X Y "R G B" WHAT: reports a mismatch and sets FAILED.
expect_pixel() {
    got=$(pixel "$1" "$2" "$3")
    if [ "$got" != "$4" ]; then
        echo "pixel ($2, $3), $5: expected ($4), got ($got)"
        FAILED=1
    fi
}

# wait_for_pixel RGBFILE X Y "R G B" SECONDS: takes screenshots into RGBFILE until the pixel shows
# that colour; false when time runs out. A program's first frame can take a while on a busy machine
# (the refresh period is measured first where the server does not report it), so a fixed pause is
# not enough.
wait_for_pixel() {
    tries=$(($5 * 4))
    while [ "$tries" -gt 0 ]; do
        take_screenshot "$1" && [ "$(pixel "$1" "$2" "$3")" = "$4" ] && return 0
        sleep 0.25
        tries=$((tries - 1))
    done
    return 1
}

# wait_for_window NAME WIDTH HEIGHT PID SECONDS: prints the id of a visible window NAME of that size
# once there is one; false when PID ends or time runs out.
wait_for_window() {
    tries=$(($5 * 10))
    while [ "$tries" -gt 0 ]; do
        for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
            if xdotool getwindowgeometry "$id" 2>/dev/null | grep -q "Geometry: $2x$3\$"; then
                echo "$id"
                return 0
            fi
        done
        kill -0 "$4" 2>/dev/null || return 1
        sleep 0.1
        tries=$((tries - 1))
    done
    return 1
}

# wait_while_running PID SECONDS: true once PID has ended; false when it still runs after SECONDS.
wait_while_running() {
    tries=$(($2 * 10))
    while kill -0 "$1" 2>/dev/null && [ "$tries" -gt 0 ]; do
        sleep 0.1
        tries=$((tries - 1))
    done
    ! kill -0 "$1" 2>/dev/null
}

# wait_for_exit PID SECONDS: the process's exit status; 124 (and the process killed) when it outlives SECONDS.
wait_for_exit() {
    if ! wait_while_running "$1" "$2"; then
        kill -KILL "$1" 2>/dev/null
        wait "$1"
        return 124
    fi
    wait "$1"
}
