#!/usr/bin/env bash
# Start-up benchmark: a bare WebKitGTK window loading one page from a custom
# scheme (baseline) against Quenlo showing its start page, side by side in one
# run. Prints the median time from exec to the main frame's load-finished and
# the PSS of the whole process tree after load, with the ratios; then the
# embedded table's figures. Run after `cmake --build build --target bench`:
#   bench/startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
runs=${2:-7}
if [ -z "${QUENLO_TEST_WORK:-}" ]; then
  exec "$here/../tests/acceptance/run-desktop" "$0" "$build" "$runs"
fi

pss_tree() {  # PSS in KiB of a process and all its descendants
  local pid=$1 total=0 p
  for p in $pid $(pgrep -P "$pid" 2>/dev/null) $(for c in $(pgrep -P "$pid" 2>/dev/null); do pgrep -P "$c"; done); do
    v=$(awk '/^Pss:/ {print $2}' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)
    total=$((total + ${v:-0}))
  done
  echo "$total"
}

measure() {  # measure BINARY -> "ms pss_kib"
  local bin=$1 out=$QUENLO_TEST_WORK/out.$$ start pid
  rm -rf "$HOME/.local/share/live.quenlo.app" "$HOME/.cache"
  start=$(date +%s%N)
  "$bin" >"$out" 2>/dev/null &
  pid=$!
  for _ in $(seq 1 600); do grep -q load-finished "$out" && break; sleep 0.05; done
  local done_ns
  done_ns=$(awk '/load-finished/ {print $2; exit}' "$out")
  sleep 1.5  # let the web and network processes settle
  local pss
  pss=$(pss_tree "$pid")
  pkill -P "$pid" 2>/dev/null || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$(((done_ns - start) / 1000000)) $pss"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

declare -a bare_ms bare_pss app_ms app_pss small_ms small_pss
for i in $(seq 1 "$runs"); do
  read -r ms pss < <(measure "$build/bench/bench_bare_webkit"); bare_ms+=("$ms"); bare_pss+=("$pss")
  read -r ms pss < <(measure "$build/bench/bench_startup_timed"); app_ms+=("$ms"); app_pss+=("$pss")
  if [ -x "$build/bench/bench_startup_timed_probe" ]; then
    read -r ms pss < <(measure "$build/bench/bench_startup_timed_probe"); small_ms+=("$ms"); small_pss+=("$pss")
  fi
done
ratio() { awk "BEGIN {printf \"%.2f\", $1/$2}"; }
bm=$(printf '%s\n' "${bare_ms[@]}" | median); am=$(printf '%s\n' "${app_ms[@]}" | median)
bp=$(printf '%s\n' "${bare_pss[@]}" | median); ap=$(printf '%s\n' "${app_pss[@]}" | median)
echo "start-up to load-finished (median of $runs): bare ${bm} ms, quenlo ${am} ms, ratio $(ratio "$am" "$bm")"
echo "PSS of the process tree after load (median): bare $((bp / 1024)) MiB, quenlo $((ap / 1024)) MiB, difference $(((ap - bp) / 1024)) MiB, ratio $(ratio "$ap" "$bp")"
if [ ${#small_ms[@]} -gt 0 ]; then
  sm=$(printf '%s\n' "${small_ms[@]}" | median); sp=$(printf '%s\n' "${small_pss[@]}" | median)
  echo "the shell alone (probe page instead of the start page): ${sm} ms, ratio $(ratio "$sm" "$bm"); PSS $((sp / 1024)) MiB, difference $(((sp - bp) / 1024)) MiB"
fi
if [ -x "$build/bench/bench_assets" ]; then "$build/bench/bench_assets"; fi
