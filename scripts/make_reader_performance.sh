#!/usr/bin/env bash
# Measures ostrivan-read on 1080p input (bench_reader) and rewrites the reader section of
# docs/PERFORMANCE.md, leaving the other sections as they are.
# Usage: scripts/make_reader_performance.sh [BUILD_FOLDER]   (default build-bench, made in Release
# when it does not exist yet)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DOSTRIVAN_BENCHMARKS=ON >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target bench_reader >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
"$build/bench/bench_reader" --benchmark_repetitions=3 --benchmark_out="$work/reader.json" \
  --benchmark_out_format=json >/dev/null
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
machine="$(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores, $(uname -sr)"

python3 - "$work/reader.json" "$machine" "$load_before" "$load_after" <<'PY'
import json, pathlib, sys
path, machine, before, after = sys.argv[1:5]
runs = json.loads(pathlib.Path(path).read_text())["benchmarks"]
best = {}  # the fastest repetition of each case
for b in runs:
    if b.get("run_type") != "iteration":
        continue
    name = b["run_name"].split("/iterations")[0].split("/real_time")[0]
    if name not in best or b["real_time"] < best[name]["real_time"]:
        best[name] = b
photo = best["reader/photo_1080p"]
photo_file = best["reader/photo_1080p_from_file"]
video = best["reader/video_1080p60_one_second"]
fps_wall = 60000.0 / video["real_time"]
fps_cpu = 60000.0 / video["cpu_time"]
lines = [
    "<!-- reader:begin -->",
    "## ostrivan-read",
    "",
    "Regenerate with `scripts/make_reader_performance.sh` (builds `build-bench/` in Release, runs",
    "`bench_reader` with three repetitions; the table shows the fastest, the least disturbed by the",
    "other work on the machine).",
    "",
    f"Machine: {machine}. Load average (1, 5, 15 min) {before} before the run and {after} after.",
    "",
    "The photo is `docs/pictures/reader-example.jpg` (1920 x 1080, two displays at an angle); the",
    "video is one second of it at 60 fps (MJPEG), drifting a pixel a frame. Wall-clock time is what a",
    "user waits and suffers most from a loaded machine; the main thread's CPU time is the work itself",
    "(OpenCV's own helper threads are not in it).",
    "",
    "| case | wall time | CPU time | target | met (wall / CPU) |",
    "|---|---|---|---|---|",
    f"| 1080p photo, decoded picture read | {photo['real_time']:.1f} ms | {photo['cpu_time']:.1f} ms | at most 200 ms | {'yes' if photo['real_time'] <= 200 else 'no'} / {'yes' if photo['cpu_time'] <= 200 else 'no'} |",
    f"| 1080p photo, file decoded and read | {photo_file['real_time']:.1f} ms | {photo_file['cpu_time']:.1f} ms | at most 200 ms | {'yes' if photo_file['real_time'] <= 200 else 'no'} / {'yes' if photo_file['cpu_time'] <= 200 else 'no'} |",
    f"| 1080p 60 fps video, 60 frames decoded and read | {video['real_time']:.0f} ms ({fps_wall:.1f} frames/s) | {video['cpu_time']:.0f} ms ({fps_cpu:.1f} frames/s) | 60 frames/s (real time) | {'yes' if fps_wall >= 60 else 'no'} / {'yes' if fps_cpu >= 60 else 'no'} |",
    "<!-- reader:end -->",
]
doc = pathlib.Path("docs/PERFORMANCE.md")
text = doc.read_text() if doc.exists() else "# Performance\n"
begin, end = "<!-- reader:begin -->", "<!-- reader:end -->"
section = "\n".join(lines)
if begin in text and end in text:
    text = text[:text.index(begin)] + section + text[text.index(end) + len(end):]
else:
    text = text.rstrip("\n") + "\n\n" + section + "\n"
doc.write_text(text)
PY
