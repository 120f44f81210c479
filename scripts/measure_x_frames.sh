#!/usr/bin/env bash
# CPU per presented frame on the real path: the tool through X Present under Xvfb, every pattern,
# beside the floor client (bench/x_floor: a whole frame converted and presented by MIT-SHM at every
# refresh), for both the tool's process and the X server. Each case runs ROUNDS times, the cases
# interleaved round by round, and the least of its rounds counts. A run is measured between two
# moments in its steady state: the CPU the two processes used (/proc, all threads) over the frames
# whose completion fell between them (the tool's timing log; the floor client's own list). CPU
# time is the scheduler's count per thread (/proc/PID/task/*/schedstat), in nanoseconds.
# Usage: scripts/measure_x_frames.sh BUILD [SIZES...] (default 1920x1080 3840x2160; ROUNDS=3,
# SECONDS_MEASURED=5, DISPLAY_NUMBER=22, CASES="clock log bars floor" in the environment). Prints one
# Markdown table, the tool's CPU of every round beside the least, so the spread under load shows.
set -euo pipefail
build=$1
shift
sizes=${*:-1920x1080 3840x2160}
export MEASURED_CASES="${CASES:-clock log bars floor}"
exec python3 - "$build" "${ROUNDS:-3}" "${SECONDS_MEASURED:-5}" "${DISPLAY_NUMBER:-22}" $sizes <<'PY'
import os, subprocess, sys, tempfile, time

build, rounds, seconds, display = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
sizes = sys.argv[5:]
env = dict(os.environ, DISPLAY=f":{display}", DBUS_SESSION_BUS_ADDRESS="disabled:", OSTRIVAN_PLATFORM="sdl")

def cpu_seconds(pid):
    # The scheduler's own count in nanoseconds, summed over the threads: /proc/PID/stat counts in
    # clock ticks (10 ms), a tenth of what a case spends in a measured stretch.
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            total += int(open(f"/proc/{pid}/task/{task}/schedstat").read().split()[0])
        except FileNotFoundError:
            pass  # a thread that ended just now
    return total / 1e9

def now_us():
    return time.monotonic_ns() // 1000

def wait_for_window(name, width, height, process, timeout=90):
    end = time.time() + timeout
    while time.time() < end and process.poll() is None:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"], env=env,
                               capture_output=True, text=True).stdout.split()
        for window in found:
            geometry = subprocess.run(["xdotool", "getwindowgeometry", window], env=env, capture_output=True,
                                      text=True).stdout
            if f"Geometry: {width}x{height}" in geometry:
                return True
        time.sleep(0.1)
    return False

def key(name):
    subprocess.run(["xdotool", "key", name], env=env, check=True)

def measure(process, server, times):
    """CPU seconds of both processes per frame completed between two moments of a steady run."""
    time.sleep(2.0)
    t1, c1, s1 = now_us(), cpu_seconds(process.pid), cpu_seconds(server.pid)
    time.sleep(seconds)
    t2, c2, s2 = now_us(), cpu_seconds(process.pid), cpu_seconds(server.pid)
    return t1, t2, c2 - c1, s2 - s1

def frames_between(shown, t1, t2):
    return sum(1 for t in shown if t1 <= t < t2)

def run_tool(server, width, height, pattern, work):
    log = os.path.join(work, "timing.csv")
    errors = os.path.join(work, "tool.err")
    # On a loaded machine a start now and then finds the server busy and gives up (Failed
    # Direct3DCreate9): such a start is tried again, twice at most.
    for attempt in range(3):
        tool = subprocess.Popen([os.path.join(build, "ostrivan"), "--timing-log", log], env=env,
                                stdout=subprocess.DEVNULL, stderr=open(errors, "w"))
        if wait_for_window("Ostrivan", 335, 101, tool):
            break
        if tool.poll() is None:
            tool.kill()
        tool.wait()
        if attempt == 2:
            raise RuntimeError("no settings dialog: " + open(errors).read().strip())
    try:
        key("Return")
        if not wait_for_window("Ostrivan", width, height, tool):
            raise RuntimeError("no full-screen output")
        for _ in range(pattern):
            key("Right")
        t1, t2, tool_cpu, server_cpu = measure(tool, server, None)
        key("Escape")
        tool.wait(timeout=30)
    finally:
        if tool.poll() is None:
            tool.kill()
            tool.wait()
    shown = []
    for line in open(log):
        parts = line.strip().split(",")
        if parts and parts[0].isdigit():
            shown.append(int(parts[4]))  # present_return_us
    return tool_cpu, server_cpu, frames_between(shown, t1, t2)

def run_floor(server, width, height, work):
    times = os.path.join(work, "floor.txt")
    frames = int((seconds + 6) * 60)
    floor = subprocess.Popen([os.path.join(build, "bench", "x_floor_client"), str(width), str(height), str(frames),
                              times], env=env)
    t1, t2, floor_cpu, server_cpu = measure(floor, server, None)
    floor.wait(timeout=60)
    shown = [int(x) for x in open(times)]
    return floor_cpu, server_cpu, frames_between(shown, t1, t2)

patterns = ["clock", "log", "bars"]
cases = os.environ["MEASURED_CASES"].split()
print("| size | case | tool ms/frame | server ms/frame | tool vs floor | server vs floor | frames | tool ms, every round |")
print("|---|---|---|---|---|---|---|---|")
for size in sizes:
    width, height = (int(v) for v in size.split("x"))
    # The server writes its display number once it takes clients: on a loaded machine that can be
    # seconds, and a tool started before then finds no display. Without -noreset it resets when
    # each program leaves and may refuse the next one meanwhile.
    ready_read, ready_write = os.pipe()
    server = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp", "-noreset",
                               "-displayfd", str(ready_write)], pass_fds=(ready_write,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(ready_write)
    # Read up to its newline, and the pipe kept open: the server ends when it cannot write it all.
    said = b""
    while not said.endswith(b"\n"):
        more = os.read(ready_read, 16)
        if not more:
            raise RuntimeError(f"Xvfb :{display} did not start")
        said += more
    best, spread = {}, {}
    try:
        with tempfile.TemporaryDirectory() as work:
            for _ in range(rounds):
                for case in cases:
                    if case == "floor":
                        result = run_floor(server, width, height, work)
                    else:
                        result = run_tool(server, width, height, patterns.index(case), work)
                    own, srv, frames = result
                    if frames == 0:
                        continue
                    per = (own / frames * 1e3, srv / frames * 1e3, frames)
                    spread.setdefault(case, []).append(per[0])
                    if case not in best or per[0] + per[1] < best[case][0] + best[case][1]:
                        best[case] = per
    finally:
        server.terminate()
        server.wait()
        os.close(ready_read)
    floor = best.get("floor")
    for case in cases:
        if case not in best:
            print(f"| {size} | {case} | n/a | n/a | | | 0 | |")
            continue
        own, srv, frames = best[case]
        ratio = f"{own / floor[0]:.2f}x" if floor else ""
        ratio_server = f"{srv / floor[1]:.2f}x" if floor and floor[1] > 0 else ""
        rounds_seen = " ".join(f"{t:.3f}" for t in spread[case])
        print(f"| {size} | {case} | {own:.3f} | {srv:.3f} | {ratio} | {ratio_server} | {frames} | {rounds_seen} |")
PY
