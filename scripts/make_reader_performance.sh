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
    name = b["run_name"].split("/iterations")[0].split("/process_time")[0].split("/real_time")[0]
    if name not in best or b["real_time"] < best[name]["real_time"]:
        best[name] = b
photo = best["reader/photo_1080p"]
photo_file = best["reader/photo_1080p_from_file"]
video = best["reader/video_1080p60_one_second"]
searched = best["reader/video_1080p60_one_second_one_thread/tracked:0"]
followed = best["reader/video_1080p60_one_second_one_thread/tracked:1"]

def yes(met):
    return "yes" if met else "no"

def video_row(what, b, target, met):
    return (f"| {what} | {b['real_time']:.0f} ms ({60000.0 / b['real_time']:.1f} frames/s) | "
            f"{b['cpu_time']:.0f} ms ({b['cpu_time'] / 60:.1f} ms a frame) | {target} | {met} |")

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
    "user waits and what the targets are about; CPU time is the work of the whole process, every",
    "thread's, so on more than one core it can exceed the wall time.",
    "",
    f"ostrivan-read decodes a video on one thread while {int(video['lanes'])} others read its frames",
    f"(one per core, at least two), and looks for each frame's screens where they were before:",
    f"{int(video['tracked'])} of the 60 frames were read that way, the rest searched in full. The",
    "one-thread rows read the same video frame by frame after decoding it, for comparison.",
    "",
    "| case | wall time | CPU time | target | met |",
    "|---|---|---|---|---|",
    f"| 1080p photo, decoded picture read | {photo['real_time']:.1f} ms | {photo['cpu_time']:.1f} ms | at most 200 ms | {yes(photo['real_time'] <= 200)} |",
    f"| 1080p photo, file decoded and read | {photo_file['real_time']:.1f} ms | {photo_file['cpu_time']:.1f} ms | at most 200 ms | {yes(photo_file['real_time'] <= 200)} |",
    video_row("1080p 60 fps video, 60 frames decoded and read as ostrivan-read does", video,
              "60 frames/s (real time)", yes(60000.0 / video["real_time"] >= 60)),
    video_row("the same on one thread, every frame searched in full", searched, "(comparison)", "-"),
    video_row("the same on one thread, the screens followed", followed, "(comparison)", "-"),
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
