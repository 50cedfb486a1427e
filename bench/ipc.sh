#!/usr/bin/env bash
# IPC round trips: the shell's bridge (quenlo-ipc-probe running bench.js) side
# by side with the bare script message it rides on (bench_ipc_bare).
# Usage: bench/ipc.sh BUILD_DIR   (builds what it needs; runs under Xvfb)
set -euo pipefail
build=${1:?usage: bench/ipc.sh BUILD_DIR}
src=$(cd "$(dirname "$0")/.." && pwd)
cmake --build "$build" --target bench_ipc_bare quenlo-ipc-probe >/dev/null
if [ -z "${QUENLO_BENCH_INNER:-}" ]; then
  exec env QUENLO_BENCH_INNER=1 xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$0" "$@"
fi
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache
export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 LIBGL_ALWAYS_SOFTWARE=1 NO_AT_BRIDGE=1
mkdir -p "$work/out" "$HOME"

bare=$("$build/bench/bench_ipc_bare" "$src/tests/acceptance/ipc/site/bench.js" 2>/dev/null)

node "$src/tests/acceptance/ipc/server.mjs" 47831 bench "$work/out" >"$work/server.log" 2>&1 &
for _ in $(seq 1 50); do grep -q listening "$work/server.log" && break; sleep 0.1; done
"$build/tests/quenlo-ipc-probe" >"$work/probe.log" 2>&1 &
for _ in $(seq 1 1200); do [ -f "$work/out/bench.json" ] && break; sleep 0.1; done
[ -f "$work/out/bench.json" ] || { echo "no figures from the shell"; tail "$work/probe.log"; exit 1; }
shell=$(cat "$work/out/bench.json")

node -e '
const bare = JSON.parse(process.argv[1]), shell = JSON.parse(process.argv[2]);
const row = (name, key) => console.log(`${name.padEnd(22)} ${shell[key].toFixed(3).padStart(8)} ms  ${bare[key].toFixed(3).padStart(8)} ms  ${(shell[key] / bare[key]).toFixed(2)}x`);
console.log("median per call         shell       bare       ratio");
row("small command", "small_ms");
row("1 MiB argument", "mib_ms");
' "$bare" "$shell"
