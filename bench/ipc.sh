#!/usr/bin/env bash
# IPC round trips: the shell's bridge (quenlo-ipc-probe running bench.js) side
# by side with the bare script message it rides on (bench_ipc_bare, whose
# handler reads the message's text as any handler must), in alternating
# rounds (QUENLO_BENCH_ROUNDS, default 5), medians over the rounds.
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

rounds=${QUENLO_BENCH_ROUNDS:-5}
node "$src/tests/acceptance/ipc/server.mjs" 47831 bench "$work/out" >"$work/server.log" 2>&1 &
for _ in $(seq 1 50); do grep -q listening "$work/server.log" && break; sleep 0.1; done

# Rounds alternate the bare handler and the shell, each a fresh process.
bare=() shell=()
for round in $(seq 1 "$rounds"); do
  bare+=("$("$build/bench/bench_ipc_bare" "$src/tests/acceptance/ipc/site/bench.js" 2>/dev/null)")
  rm -f "$work/out/bench.json"
  "$build/tests/quenlo-ipc-probe" >"$work/probe.log" 2>&1 &
  probe=$!
  for _ in $(seq 1 1200); do [ -f "$work/out/bench.json" ] && break; sleep 0.1; done
  [ -f "$work/out/bench.json" ] || { echo "no figures from the shell"; tail "$work/probe.log"; exit 1; }
  shell+=("$(cat "$work/out/bench.json")")
  kill "$probe" 2>/dev/null || true
  wait "$probe" 2>/dev/null || true
done

node -e '
const half = process.argv.length - 1 >> 1;
const bare = process.argv.slice(1, 1 + half).map(JSON.parse), shell = process.argv.slice(1 + half).map(JSON.parse);
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); const n = s.length; return n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2; };
const row = (name, key) => {
  const b = median(bare.map((r) => r[key])), s = median(shell.map((r) => r[key]));
  console.log(`${name.padEnd(22)} ${s.toFixed(3).padStart(8)} ms  ${b.toFixed(3).padStart(8)} ms  ${(s / b).toFixed(2)}x`);
};
console.log(`median of ${bare.length} rounds     shell       bare       ratio`);
row("small command", "small_ms");
row("1 MiB argument", "mib_ms");
' "${bare[@]}" "${shell[@]}"
