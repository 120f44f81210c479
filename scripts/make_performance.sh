#!/usr/bin/env bash
# Measures whole frames of every pattern and layout at three sizes beside the memory floor and
# Cairo, in one benchmark run, and the program's peak memory in headless runs, then rewrites the
# "frames" section of docs/PERFORMANCE.md (only that section; the others stay as they are).
# Usage: scripts/make_performance.sh [build-folder]   (default build-bench, a Release build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DOSTRIVAN_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_frames ostrivan >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
"$build/bench/bench_frames" --benchmark_format=json --benchmark_out="$work/frames.json" \
  --benchmark_out_format=json >/dev/null
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# Peak resident memory of the program itself: a headless run at each size that shows every
# pattern (a pattern change every 40 frames), without capture.
for size in 1920x1080 3840x2160; do
  printf 'at 40 key Right\nat 80 key Right\n' >"$work/cycle.script"
  OSTRIVAN_PLATFORM=virtual OSTRIVAN_VIRTUAL_MODES="$size@60" OSTRIVAN_VIRTUAL_DESKTOP="$size@60" \
    OSTRIVAN_VIRTUAL_FRAMES=120 OSTRIVAN_SCRIPT="$work/cycle.script" \
    /usr/bin/time -f '%M' -o "$work/rss-$size" "$build/ostrivan" >/dev/null 2>&1
done

machine="$(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores, $(uname -sr)"
python3 - "$work" "$machine" "$load_before" "$load_after" <<'PY'
import json, pathlib, re, sys
work, machine, load_before, load_after = sys.argv[1:5]
work = pathlib.Path(work)
runs = json.loads((work / "frames.json").read_text())
best = {}  # name -> minimum CPU time in microseconds
median = {}
for b in runs["benchmarks"]:
    if b.get("run_type") != "aggregate":
        continue
    name = b["run_name"].split("/min_time")[0]
    if b["aggregate_name"] == "min":
        best[name] = b["cpu_time"]
    elif b["aggregate_name"] == "median":
        median[name] = b["cpu_time"]

sizes = ["1024x768", "1920x1080", "3840x2160"]
patterns = [("clock", "clock dial", "memset", 1.3), ("log", "frame log", "memset+memcpy", 1.3),
            ("bars", "moving bars", "memset", 1.5)]
layouts = ["clone", "hspan", "vspan"]
def ms(us):
    return f"{us / 1000:.3f}"

rows = []
met_all = True
met_cases = 0
target_cases = 0
# The targets are set at the two sizes people test displays at today; 1024x768 is measured beside
# them, where a frame's fixed work (the dial's sines and cosines, the text's layout) weighs as much
# as writing the whole frame.
target_sizes = ["1920x1080", "3840x2160"]
floor_rates = []
for size in sizes:
    w, h = map(int, size.split("x"))
    floor_rates.append(f"{size} {w * h * 2 / (best[f'floor/memset/{size}'] * 1e-6) / 1e9:.0f} GB/s")
ratio_at = {}
for size in sizes:
    floors = {f: best[f"floor/{f}/{size}"] for f in ("memset", "memset+memcpy")}
    for key, title, floor, target in patterns:
        for layout in layouts:
            ours = best[f"ostrivan/{key}/{layout}/{size}"]
            peer = best[f"cairo/{key}/{layout}/{size}"]
            ratio = ours / floors[floor]
            against = ours / peer
            ratio_at[(size, key, layout)] = ratio
            if size not in target_sizes:
                rows.append(f"| {size} | {title} | {layout} | {ms(floors[floor])} ({floor}) | {ms(ours)} | "
                            f"{ratio:.2f}x | {ms(peer)} | {against:.2f} | no target |")
                continue
            ok = ratio <= target and against <= 0.5
            met_all &= ok
            met_cases += ok
            target_cases += 1
            rows.append(f"| {size} | {title} | {layout} | {ms(floors[floor])} ({floor}) | {ms(ours)} | "
                        f"**{ratio:.2f}x** (target {target}x) | {ms(peer)} | **{against:.2f}** (target 0.50) | "
                        f"{'yes' if ok else 'no'} |")
scaled_ok = all(ratio_at[("3840x2160", key, layout)] <= ratio_at[("1920x1080", key, layout)] * 1.1
                for key, _, _, _ in patterns for layout in layouts)
met_all &= scaled_ok

rss = {}
for size in ("1920x1080", "3840x2160"):
    kb = int((work / f"rss-{size}").read_text().split()[-1])
    w, h = map(int, size.split("x"))
    frame_mb = w * h * 2 / 1e6
    rss[size] = (kb * 1024 / 1e6, frame_mb)
mem_rows = []
for size, (peak, frame) in rss.items():
    budget = 3 * frame + 11
    mem_rows.append(f"| {size} | {frame:.1f} MB | {peak:.1f} MB | {budget:.1f} MB | {'yes' if peak <= budget else 'no'} |")
    met_all &= peak <= budget

lines = [
    "## Whole frames against the memory floor and Cairo",
    "",
    "Regenerate with `scripts/make_performance.sh` (builds `build-bench/` in Release, runs",
    "`bench_frames` once: every figure below comes from that one run).",
    "",
    f"Machine: {machine}. Load average (1, 5, 15 min) {load_before} before the run and {load_after} after:",
    "the machine is shared, so each case runs 12 repetitions and the table shows the minimum CPU time,",
    "the figure least disturbed by the others; ratios compare cases of the same run.",
    "",
    "Each frame is the tool's `RenderFrame` on the virtual backend without capture (pattern, overlay,",
    "present). The floor is `memset` of one R5G6B5 frame, and for the frame log `memset` of the",
    "off-screen surface plus `memcpy` to the back buffer, as the log itself draws off screen and copies.",
    "Cairo draws the same pictures into a `CAIRO_FORMAT_RGB16_565` image surface with the same face files",
    "at the same em sizes (the log off screen, then copied). Both are timed in steady running, after",
    "warm-up frames; each Cairo case starts with its caches emptied, as a fresh program would.",
    "",
    "The floor is a whole frame written, but the tool no longer writes a whole frame each time. A",
    "surface keeps its frame as a list of drawings (triangles, boxes, lines of text, in order) and,",
    "when the pixels are read, compares it with the last frame's list: only the boxes of drawings that",
    "differ, were or are (the moved tick, the bars at both ends of the band, the new log line, the new",
    "time code) are cleared and drawn again (docs/FRAMES.md says why the rest is already right). The",
    "frame log's copy of its whole off-screen surface takes that surface's list, so it costs nothing",
    "and the back buffer draws only the rows that changed. In steady running a frame therefore writes",
    "only what changed, which is how a ratio can come far below 1. The pictures are the same to the",
    "pixel: the reference frames test guards them, and `scripts/compare_frames.sh` compares two",
    "builds' pictures byte for byte.",
    "",
    "The targets are set at 1920x1080 and 3840x2160. 1024x768 is measured beside them, without a",
    "target: at that size a frame's fixed work (the dial's 360 vertices per viewport, each from a sine and a",
    "cosine, laying out the text) weighs as much as writing the whole frame, which stays in the cache.",
    "",
    "| size | pattern | layout | floor ms | Ostrivan ms | against floor | Cairo ms | against Cairo | met |",
    "|---|---|---|---|---|---|---|---|---|",
    *rows,
    "",
    f"{met_cases} of {target_cases} cases with targets meet both of them. The floor's memset wrote "
    f"{', '.join(floor_rates)}.",
    "",
    "3840x2160 against its floor is met when every ratio there is within 10% of the 1920x1080 ratio",
    "(the same frame scaled, measured in the same run): "
    + ("yes." if scaled_ok else "no."),
    "",
    "Peak resident memory of a headless run showing every pattern (`/usr/bin/time`, 120 frames), against",
    "three frames' bytes plus 11 MB:",
    "",
    "| size | one frame | peak | budget | met |",
    "|---|---|---|---|---|",
    *mem_rows,
    "",
    f"Every target met: **{'yes' if met_all else 'no'}**.",
]
section = "\n".join(lines)

doc = pathlib.Path("docs/PERFORMANCE.md")
if not doc.exists():
    doc.parent.mkdir(parents=True, exist_ok=True)
    doc.write_text("# Performance\n\nMeasured figures, each section regenerated by the command written in it.\n")
text = doc.read_text()
block = f"<!-- frames:begin -->\n{section}\n<!-- frames:end -->"
pattern = re.compile(r"<!-- frames:begin -->.*?<!-- frames:end -->", re.S)
if pattern.search(text):
    text = pattern.sub(lambda _: block, text)
else:
    text = text.rstrip("\n") + "\n\n" + block + "\n"
doc.write_text(text)
print(section)
PY
