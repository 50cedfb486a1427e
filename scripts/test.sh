#!/usr/bin/env bash
# Sets up, builds and runs every test: the shell's unit and desktop tests
# (CTest), the web UI's import-direction check (ESLint) and unit tests
# (Vitest), the service double's tests, the browser end-to-end suites and the
# suites in the real shell (node --test). Ends with "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${QUENLO_BUILD_DIR:-build}
logs=$build/test-logs
# The test profile: the local build settings with fake sign-in providers on loopback, which the
# browser and shell suites drive.
export QUENLO_PROFILE=${QUENLO_PROFILE:-test}

scripts/deps.sh || exit 1
QUENLO_BUILD_DIR=$build scripts/build.sh || exit 1
mkdir -p "$logs"

passed=0 failed=0 broken=()
add() { passed=$((passed + ${1:-0})); failed=$((failed + ${2:-0})); }

suite() {  # suite NAME LOG COMMAND...: runs one suite, shows its output, keeps its log
  local name=$1 log=$2
  shift 2
  echo "=== $name"
  "$@" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] || broken+=("$name")
  return 0
}

# Shell: unit tests and desktop acceptance tests.
suite ctest "$logs/ctest.log" ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
total=$(grep -oE 'tests passed, [0-9]+ tests failed out of [0-9]+' "$logs/ctest.log" | tail -n1 || true)
if [ -n "$total" ]; then
  f=$(awk '{print $3}' <<<"$total"); t=$(awk '{print $NF}' <<<"$total")
  add $((t - f)) "$f"
fi

# Web UI import direction (layers only point down).
suite lint "$logs/lint.log" bash -c "cd web && npx eslint . --max-warnings=0"
case " ${broken[*]-} " in *" lint "*) add 0 1 ;; *) add 1 0 ;; esac

# Web UI unit tests.
suite vitest "$logs/vitest.log" bash -c "cd web && NO_COLOR=1 FORCE_COLOR=0 npx vitest run --reporter=default"
v=$(sed 's/\x1b\[[0-9;]*m//g' "$logs/vitest.log" | grep -E '^\s*Tests\s' | tail -n1 || true)
add "$(grep -oE '[0-9]+ passed' <<<"$v" | grep -oE '[0-9]+' || echo 0)" \
    "$(grep -oE '[0-9]+ failed' <<<"$v" | grep -oE '[0-9]+' || echo 0)"

node_suite() {  # node_suite NAME LOG FILES...
  local name=$1 log=$2
  shift 2
  [ $# -gt 0 ] || return 0
  suite "$name" "$log" node --test --test-concurrency=1 "$@"
  add "$(grep -E '^# pass ' "$log" | awk '{s+=$3} END {print s+0}')" \
      "$(grep -E '^# fail ' "$log" | awk '{s+=$3} END {print s+0}')"
}

shopt -s nullglob
node_suite service "$logs/service.log" tests/service/test/*.test.mjs
node_suite e2e "$logs/e2e.log" tests/e2e/*.test.mjs
# The same paths in the real shell (WebKitGTK under Xvfb, driven through the test build's channel).
node_suite shell "$logs/shell.log" tests/shell-rig/*.test.mjs

echo
[ ${#broken[@]} -eq 0 ] || echo "Suites with failures: ${broken[*]}"
echo "$passed passed, $failed failed"
[ ${#broken[@]} -eq 0 ] && [ "$failed" -eq 0 ]
