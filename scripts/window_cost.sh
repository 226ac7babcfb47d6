#!/usr/bin/env bash
# What the demo's window costs, measured from outside: frames per second (presents counted by
# a preloaded shim on SDL_RenderPresent and SDL_UpdateWindowSurface) and processor time per
# frame, per thread from /proc/PID/task/*/stat (main thread, Mesa's llvmpipe threads, band
# workers with the unpaced window's drawing thread, the rest: audio, SDL's timer) plus the X server's, and the main thread split by the
# shim into events, drawing, present (upload + scale + show) and waiting for the pace.
#
# Each run: a private Xvfb 1920x1080x24 (-screen option to change), the release demo from
# build/ in build/ (its assets) with SDL's dummy audio driver, pinned to --cpus; after --warmup
# seconds the counters are read, and again --seconds later. Rounds alternate the runs; the
# table gives each run's medians over the rounds.
#
# Usage: scripts/window_cost.sh [--set table|threads|fast|paces|pipeline|all] [--seconds S]
#          [--rounds R] [--warmup W] [--cpus LIST] [--screen WxH] [--build DIR] [--raw FILE]
#          [--from-raw FILE]
#   table    the window at --fps 60 and unpaced with the sdl (default) and fast presents, at
#            --fps 60 with the accelerated one, and SDL's GL-composited framebuffer with two
#            threads at both paces (the window as it was before)
#   threads  --fps 60 with --threads 1, 2 and 4, sdl and fast presents
#   fast     the fast present alone, at --fps 60 and unpaced (to compare builds)
#   paces    the sdl and fast presents at --fps 60 and unpaced (to compare builds)
#   pipeline the unpaced sdl and fast presents with the drawing beside the present and after it
#            (MARZIPAN_APP_PIPELINE=1 and 0), to compare on the same build
# Defaults: --set table --seconds 20 --rounds 3 --warmup 3 --cpus (the last 4 CPUs this shell
# may use) --screen 1920x1080 --build build. --raw keeps every run's figures in FILE, a line
# each: the run's index, then the table's columns in milliseconds per frame; --from-raw prints
# the table of such a file (of the same --set) without running anything.
set -euo pipefail
cd "$(dirname "$0")/.."

set_name=table seconds=20 rounds=3 warmup=3 cpus="" screen=1920x1080 build=build raw="" from_raw=""
while [ $# -gt 0 ]; do
  case $1 in
    --set) set_name=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    --screen) screen=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --raw) raw=$2; shift 2 ;;
    --from-raw) from_raw=$2; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "window_cost.sh: unknown option '$1'" >&2; exit 2 ;;
  esac
done
demo=$(realpath "$build")/demo/demo
[ -x "$demo" ] || { echo "window_cost.sh: no $demo (build the release preset first)" >&2; exit 1; }
if [ -z "$cpus" ]; then
  # The last four CPUs of this shell's affinity list.
  allowed=()
  IFS=, read -r -a ranges <<<"$(taskset -pc $$ | sed 's/.*: //')"
  for r in "${ranges[@]}"; do
    for c in $(seq "${r%-*}" "${r#*-}"); do allowed+=("$c"); done
  done
  cpus=$(IFS=,; echo "${allowed[*]: -4}")
fi

# Runs: label|demo arguments|environment (space-separated NAME=value).
runs=()
fps60_before='--fps 60 (GL-composited framebuffer, 2 threads)|--fps 60 --threads 2|SDL_FRAMEBUFFER_ACCELERATION=1'
unpaced_before='unpaced (GL-composited framebuffer, 2 threads)|--threads 2|SDL_FRAMEBUFFER_ACCELERATION=1'
case $set_name in
  table|all)
    runs+=("--fps 60, sdl present (default)|--fps 60|"
           "--fps 60, fast present|--fps 60 --present fast|"
           "unpaced, sdl present (default)||"
           "unpaced, fast present|--present fast|"
           "--fps 60, accelerated present (no GPU: Mesa llvmpipe)|--fps 60 --present accelerated|"
           "$fps60_before" "$unpaced_before") ;;&
  threads|all)
    for t in 1 2 4; do
      runs+=("--fps 60 --threads $t, sdl present|--fps 60 --threads $t|"
             "--fps 60 --threads $t, fast present|--fps 60 --threads $t --present fast|")
    done ;;&
  fast)
    runs+=("--fps 60, fast present|--fps 60 --present fast|" "unpaced, fast present|--present fast|") ;;
  paces)
    runs+=("--fps 60, sdl present (default)|--fps 60|" "--fps 60, fast present|--fps 60 --present fast|"
           "unpaced, sdl present (default)||" "unpaced, fast present|--present fast|") ;;
  pipeline)
    for p in 1 0; do
      runs+=("unpaced, sdl present, MARZIPAN_APP_PIPELINE=$p||MARZIPAN_APP_PIPELINE=$p"
             "unpaced, fast present, MARZIPAN_APP_PIPELINE=$p|--present fast|MARZIPAN_APP_PIPELINE=$p")
    done ;;
  table|threads|all|fast) ;;
  *) echo "window_cost.sh: unknown set '$set_name'" >&2; exit 2 ;;
esac


# Sums utime + stime (clock ticks) of a process's threads by kind: "main mesa band other".
thread_ticks() {
  local pid=$1 comm
  comm=$(cat "/proc/$pid/comm")
  for stat in /proc/"$pid"/task/*/stat; do
    cat "$stat" 2>/dev/null || true
    echo
  done | awk -v pid="$pid" -v comm="$comm" '
    NF {
      # comm is in parentheses and may hold spaces: the fields after it start at the last ")".
      lp = index($0, "("); rp = 0
      for (i = length($0); i > 0; i--) if (substr($0, i, 1) == ")") { rp = i; break }
      name = substr($0, lp + 1, rp - lp - 1)
      split(substr($0, rp + 2), f, " ")
      t = f[12] + f[13]  # utime, stime: fields 14 and 15 of the line
      if ($1 == pid) main += t
      else if (name ~ /^llvmpipe/) mesa += t
      else if (name == comm) band += t
      else other += t
    }
    END { printf "%d %d %d %d\n", main, mesa, band, other }'
}
process_ticks() {  # utime + stime of one process, all threads
  awk '{ s = $0; sub(/.*\) /, "", s); split(s, f, " "); print f[12] + f[13] }' "/proc/$1/stat"
}
counters() { od -An -t u8 -v -w8 "$1" | tr -s ' \n' ' '; }
# Xvfb may take SIGTERM on a thread other than the one waiting for clients and then sleep on
# until its next timer (two minutes): it gets 5 s, then SIGKILL.
stop_server() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 1 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then kill -KILL "$1" 2>/dev/null || true; fi
  wait "$1" 2>/dev/null || true
}

measure() {
  cc -O2 -shared -fPIC -o "$work/shim.so" scripts/window_cost_shim.c -ldl
  hz=$(getconf CLK_TCK)
  : >"$results"
  for round in $(seq 1 "$rounds"); do
    for i in "${!runs[@]}"; do
      IFS='|' read -r label args env_list <<<"${runs[$i]}"
      # A fresh server per run, so that no run inherits another's windows.
      Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$work/display" \
        >/dev/null 2>&1 &
      xvfb_pid=$!
      for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
      display=":$(head -n1 "$work/display")"
      : >"$work/display"
      head -c 48 /dev/zero >"$work/counters"
      # shellcheck disable=SC2086
      (cd "$build" && exec env DISPLAY="$display" SDL_AUDIODRIVER=dummy \
         WINDOW_COST_COUNTERS="$work/counters" LD_PRELOAD="$work/shim.so" $env_list \
         taskset -c "$cpus" "$demo" $args >/dev/null 2>&1) &
      demo_pid=$!
      sleep "$warmup"
      read -r -a c0 <<<"$(counters "$work/counters")"
      read -r -a t0 <<<"$(thread_ticks "$demo_pid")"
      x0=$(process_ticks "$xvfb_pid")
      sleep "$seconds"
      read -r -a c1 <<<"$(counters "$work/counters")"
      read -r -a t1 <<<"$(thread_ticks "$demo_pid")"
      x1=$(process_ticks "$xvfb_pid")
      kill "$demo_pid"; wait "$demo_pid" 2>/dev/null || true; demo_pid=""
      stop_server "$xvfb_pid"; xvfb_pid=""
      awk -v run="$i" -v hz="$hz" \
          -v c0="${c0[*]}" -v c1="${c1[*]}" -v t0="${t0[*]}" -v t1="${t1[*]}" -v x0="$x0" \
          -v x1="$x1" 'BEGIN {
        split(c0, a, " "); split(c1, b, " "); split(t0, p, " "); split(t1, q, " ")
        frames = b[1] - a[1]; wall = (b[6] - a[6]) / 1e9
        if (frames < 2 || wall <= 0) { printf "%d 0 0 0 0 0 0 0 0 0 0 0 0\n", run; exit }
        ms = 1000 / hz / frames  # ms per frame for one clock tick
        total = 0; for (k = 1; k <= 4; k++) { d[k] = (q[k] - p[k]) * ms; total += d[k] }
        printf "%d %.1f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f\n", run,
               frames / wall, total, d[1], (b[3] - a[3]) / 1e6 / frames,
               (b[4] - a[4]) / 1e6 / frames, (b[2] - a[2]) / 1e6 / frames,
               (b[5] - a[5]) / 1e6 / frames, d[2], d[3], d[4], (x1 - x0) * ms, frames
      }' >>"$results"
      echo "round $round: ${label}: $(tail -n1 "$results" | cut -d' ' -f2-3) (frames/s, ms/frame)" >&2
    done
  done
}

work=$(mktemp -d)
results="$work/results"
xvfb_pid="" demo_pid=""
cleanup() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && stop_server "$xvfb_pid"
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
if [ -n "$from_raw" ]; then
  cp "$from_raw" "$results"
else
  measure
fi
[ -n "$raw" ] && cp "$results" "$raw"
echo "window cost: Xvfb $screen, demo on CPUs $cpus, ${seconds} s runs after ${warmup} s, $rounds rounds, medians"
echo "$(date -u +%Y-%m-%d) commit $(git rev-parse --short HEAD), $(nproc) CPUs: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| run | frames/s | process CPU per frame | main thread | of which: drawing | present | events | pacing wait | Mesa llvmpipe | band workers | other threads | X server |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
for i in "${!runs[@]}"; do
  IFS='|' read -r label _ _ <<<"${runs[$i]}"
  awk -v run="$i" -v label="$label" '
    $1 == run { n++; for (k = 2; k <= 13; k++) v[k, n] = $k }
    END {
      line = "| `" label "` |"
      for (k = 2; k <= 12; k++) {
        for (a = 1; a <= n; a++) s[a] = v[k, a]
        for (a = 1; a <= n; a++) for (b = a + 1; b <= n; b++) if (s[b] < s[a]) { t = s[a]; s[a] = s[b]; s[b] = t }
        m = n % 2 ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2
        line = line sprintf(k == 2 ? " %.1f |" : " %.2f ms |", m)
      }
      print line
    }' "$results"
done
