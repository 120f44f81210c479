# Shared by the Wayland end-to-end scripts: weston with a socket of its own in a private runtime
# directory. Source after e2e_common.sh, with $work set.

# Skips (77) where weston is not installed.
require_weston() {
    if ! command -v weston >/dev/null 2>&1; then
        echo "weston is missing: skipped"
        exit 77
    fi
}

# start_weston SOCKET ARGS...: starts weston (software rendering) with the given backend arguments
# and waits for its socket; its log is $work/weston.log, its process $WESTON_PID. False when the
# socket does not appear in 30 seconds.
start_weston() {
    socket=$1
    shift
    XDG_RUNTIME_DIR="$work/runtime"
    export XDG_RUNTIME_DIR
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    weston --socket="$socket" --idle-time=0 --use-pixman "$@" >"$work/weston.log" 2>&1 &
    WESTON_PID=$!
    tries=300
    while [ ! -S "$XDG_RUNTIME_DIR/$socket" ]; do
        if ! kill -0 "$WESTON_PID" 2>/dev/null || [ "$tries" -le 0 ]; then
            echo "weston did not start:"
            sed 's/^/  weston: /' "$work/weston.log"
            return 1
        fi
        sleep 0.1
        tries=$((tries - 1))
    done
    WAYLAND_DISPLAY=$socket
    export WAYLAND_DISPLAY
}

stop_weston() {
    if [ -n "${WESTON_PID:-}" ]; then
        kill "$WESTON_PID" 2>/dev/null
        wait "$WESTON_PID" 2>/dev/null
        WESTON_PID=
    fi
}

# rows FILE: the frame lines a timing log has so far (0 before the file appears with the output).
rows() { cat "$1" 2>/dev/null | grep -c '^[0-9]' || true; }

# wait_for_rows FILE COUNT PID SECONDS: until the log has COUNT frame lines, PID ends or time runs out.
wait_for_rows() {
    tries=$(($4 * 10))
    while [ "$(rows "$1")" -lt "$2" ] && [ "$tries" -gt 0 ] && kill -0 "$3" 2>/dev/null; do
        sleep 0.1
        tries=$((tries - 1))
    done
}

# fail NAME WHY: reports a failed case with what its run printed (WORK/NAME.out, .err) and sets FAILED.
fail() {
    echo "$1: $2"
    for stream in out err; do
        [ -f "$work/$1.$stream" ] && sed "s/^/  $stream: /" "$work/$1.$stream"
    done
    FAILED=1
}

# press_start ERRFILE PID TRIES: Return, every half second, until the program says its output has
# opened (the dialog takes the keyboard only once it is mapped), PID ends or the tries run out.
press_start() {
    tries=$3
    while ! grep -q "^ostrivan: presenting through" "$1" && [ "$tries" -gt 0 ] && kill -0 "$2" 2>/dev/null; do
        xdotool key Return
        sleep 0.5
        tries=$((tries - 1))
    done
}
