#!/usr/bin/env bash
# Regenerates the README's pictures (docs/pictures/) from the built program on
# the virtual backend: the settings dialog, and each pattern in Clone on a
# 1024 x 768 desktop and in Horizontal span on a 2048 x 768 desktop of two
# displays side by side; and the clock dial showing the warning after a late
# frame. The runs are deterministic, so the same program gives
# the same files. Look at every picture before committing it.
# Usage: scripts/make_readme_pictures.sh [build directory, default: build]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
pictures=$root/docs/pictures

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Only the settings below may shape the runs.
for name in $(env | sed -n 's/^\(OSTRIVAN_[A-Z_]*\)=.*/\1/p'); do
  unset "$name"
done

# Each pattern well after its start, so the rate is measured and the frame log is full.
# run LAYOUT-SUFFIX DESKTOP DIALOG-EVENTS
run() {
  local suffix=$1 desktop=$2 dialog=$3 out=$work/$1
  mkdir -p "$out"
  printf '%s\nat 200 key Right\nat 400 key Right\n' "$dialog" >"$out/script"
  OSTRIVAN_PLATFORM=virtual OSTRIVAN_VIRTUAL_DESKTOP="$desktop" OSTRIVAN_SCRIPT="$out/script" OSTRIVAN_CAPTURE="$out" OSTRIVAN_CAPTURE_FRAMES=137,337,537 \
    OSTRIVAN_VIRTUAL_FRAMES=538 "$build/ostrivan"
  cp "$out/frame-000137.png" "$pictures/clock-dial$suffix.png"
  cp "$out/frame-000337.png" "$pictures/frame-log$suffix.png"
  cp "$out/frame-000537.png" "$pictures/moving-bars$suffix.png"
  [ -z "$suffix" ] && cp "$out/dialog.png" "$pictures/dialog.png"
  return 0
}

mkdir -p "$pictures"
rm -f "$pictures"/*.png
run "" 1024x768@60 "# Clone, the desktop's size: as the dialog opens"
run -horizontal-span 2048x768@60 "dialog key alt+h"
# Frame 100 takes 40 ms longer than a retrace: the computer missed frames there.
mkdir -p "$work/warning"
printf 'at 100 stall 40\n' >"$work/warning/script"
OSTRIVAN_PLATFORM=virtual OSTRIVAN_SCRIPT="$work/warning/script" OSTRIVAN_CAPTURE="$work/warning" \
  OSTRIVAN_CAPTURE_FRAMES=110 OSTRIVAN_VIRTUAL_FRAMES=111 "$build/ostrivan"
cp "$work/warning/frame-000110.png" "$pictures/warning.png"
ls -l "$pictures"
