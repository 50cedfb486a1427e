#!/usr/bin/env bash
# Tracking engine benchmarks (Vitest bench, jsdom, the service double on
# loopback): start call to the optimistic state and to the confirmed entry,
# the offline record with 10,000 stored segments, and the upload body of
# 10,000 segments. Prints Vitest's table of medians. The double is started
# here and ended when the benchmarks end, whichever way they end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
log=$(mktemp)
node "$root/tests/service/start.mjs" --port 0 --control-port 0 >"$log" 2>&1 &
double=$!
trap 'kill "$double" 2>/dev/null || true; wait "$double" 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 1 100); do grep -q listening "$log" && break; sleep 0.1; done
grep -q listening "$log" || { echo "the service double did not start: $(cat "$log")"; exit 1; }
export QUENLO_BENCH_DOUBLE
QUENLO_BENCH_DOUBLE=$(head -n1 "$log")
cd "$root/web"
NO_COLOR=1 npx vitest bench --run tracking/
