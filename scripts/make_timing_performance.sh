#!/usr/bin/env bash
# Measures what presentation timing adds to a frame (the timing log's work, and a frame through X
# Present beside the fallback that puts it onto the window's own surface, on Xvfb) and rewrites the "timing" section of docs/PERFORMANCE.md
# (only that section; the others stay as they are).
# Usage: scripts/make_timing_performance.sh [build-folder]   (default build-bench, a Release build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DOSTRIVAN_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_timing >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
if ! xvfb-run -a -s "-screen 0 1024x768x24" "$build/bench/bench_timing" --benchmark_repetitions=3 \
  --benchmark_format=json --benchmark_out="$work/timing.json" --benchmark_out_format=json >"$work/run.log" 2>&1; then
  cat "$work/run.log" >&2
  echo "make_timing_performance: the benchmark run failed" >&2
  exit 1
fi
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

machine="$(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores, $(uname -sr)"
python3 - "$work/timing.json" "$machine" "$load_before" "$load_after" <<'PY'
import json, pathlib, re, sys
path, machine, load_before, load_after = sys.argv[1:5]
runs = json.loads(pathlib.Path(path).read_text())["benchmarks"]
best, real, label = {}, {}, {}
for b in runs:
    if b.get("run_type") != "iteration" or "error_occurred" in b and b["error_occurred"]:
        continue
    name = b["run_name"].split("/iterations")[0]
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]  # to microseconds
    cpu, wall = b["cpu_time"] * scale, b["real_time"] * scale
    if name not in best or cpu < best[name]:
        best[name], real[name] = cpu, wall
    if b.get("label"):
        label[name] = b["label"]

def us(name, digits=3):
    return f"{best[name]:.{digits}f}" if name in best else "n/a"

renderer, present = "BM_PresentFrame/0", "BM_PresentFrame/1"
lines = [
    "## Presentation timing: X Present and the timing log",
    "",
    "Regenerate with `scripts/make_timing_performance.sh` (builds `build-bench/` in Release, runs",
    "`bench_timing` under Xvfb, 3 repetitions; the table shows each case's least CPU time).",
    "",
    f"Machine: {machine}. Load average (1, 5, 15 min) {load_before} before the run and {load_after} after.",
    "",
    "Per frame, on the tool's thread (CPU time: a Present's wait for the refresh costs nothing):",
    "",
    "| case | CPU per frame | wall per frame |",
    "|---|---|---|",
    f"| one log line formatted and buffered (`TimingLog::Add`) | {us('BM_TimingLogRow')} us | |",
    f"| the timing calls of one frame, log off | {us('BM_TimingPerFrame/0')} us | |",
    f"| the timing calls of one frame, log on | {us('BM_TimingPerFrame/1')} us | |",
    f"| a 1024x768 frame through the fallback ({label.get(renderer, 'n/a')}) | {us(renderer, 1)} us | {real.get(renderer, 0):.0f} us |",
    f"| a 1024x768 frame through X Present ({label.get(present, 'n/a')}) | {us(present, 1)} us | {real.get(present, 0):.0f} us |",
    "",
]
if renderer in best and present in best:
    lines.append(f"A frame through X Present takes {best[present]:.1f} us of the tool's CPU, through the fallback "
                 f"{best[renderer]:.1f} us ({best[present] / best[renderer]:.2f}x). X Present is paced by the refresh "
                 "and the fallback by the program's own clock at the refresh rate, so the wall time per frame is one "
                 "period plus the refreshes a busy machine misses. The benchmark's frame has no row of one colour "
                 "and is given as damaged everywhere, so both paths convert and send all of it: the most a frame "
                 "costs, where the tool's frames send only what changed.")
    lines.append("")
if "BM_TimingPerFrame/1" in best and "BM_TimingPerFrame/0" in best:
    added = best["BM_TimingPerFrame/1"] - best["BM_TimingPerFrame/0"]
    lines.append(f"The log adds {added:.3f} us a frame ({added / 16666.7 * 100:.4f} % of a 60 Hz frame); its file is "
                 "written in 64 KiB blocks, one system call every few hundred frames.")
section = "\n".join(lines) + "\n"

doc = pathlib.Path("docs/PERFORMANCE.md")
text = doc.read_text() if doc.exists() else "# Performance\n"
block = f"<!-- timing:begin -->\n{section}<!-- timing:end -->"
if "<!-- timing:begin -->" in text:
    text = re.sub(r"<!-- timing:begin -->.*?<!-- timing:end -->", lambda m: block, text, flags=re.S)
else:
    text = text.rstrip("\n") + "\n\n" + block + "\n"
doc.write_text(text)
print(section)
PY
