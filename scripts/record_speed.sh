#!/usr/bin/env bash
# Measures how fast `capture --video` records: seconds of video per second of wall time for the
# default settings (1920x1080, 60 fps, with the music) and for --scale 1, with the machine's
# load average and the CPU time used. Needs the release build (./scripts/test.sh or
# ./scripts/demo.sh makes it). Usage: scripts/record_speed.sh [SECONDS_OF_VIDEO] (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
capture=build/tools/capture
seconds=${1:-20}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
TIMEFORMAT='%R %U %S'
for scale in 3 1; do
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  times=$( { time "$capture" --video "$out/speed.mp4" --seconds "$seconds" --scale "$scale" \
             --assets build/assets 2>/dev/null; } 2>&1 )
  read -r wall user sys <<<"$times"
  size=$(stat -c %s "$out/speed.mp4")
  awk -v s="$seconds" -v w="$wall" -v u="$user" -v k="$sys" -v b="$size" -v sc="$scale" \
      -v l="$load" 'BEGIN {
    printf "--scale %d: %s s of video in %.2f s: %.2f x real time; CPU %.2f s (%.2f per video second); %.1f MB (%.2f MB/s); load average %s\n",
           sc, s, w, s / w, u + k, (u + k) / s, b / 1e6, b / 1e6 / s, l }'
done
