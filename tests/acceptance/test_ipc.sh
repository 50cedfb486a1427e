#!/usr/bin/env bash
# The IPC bridge of the real shell under Xvfb on a private bus: the page runs
# every own command's answers and errors, the permission table, events to one
# window and to all, a second window by label with moves, sizes and a close
# veto, a save dialog answered by a fake portal with the file write it allows
# (and the ones it refuses), a question dialog, a notification to a fake notification service,
# the autostart entry, and the portal's colour scheme.
source "$(dirname "$0")/lib.sh"
: "${QUENLO_BUILD_DIR:?}" "${QUENLO_SOURCE_DIR:?}" "${QUENLO_XCLOSE:?}"
probe=$QUENLO_BUILD_DIR/tests/quenlo-ipc-probe
here=$QUENLO_SOURCE_DIR/tests/acceptance/ipc
work=${QUENLO_TEST_WORK:-$(mktemp -d)}
mkdir -p "$work/saves" "$work/out"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT

"$QUENLO_BUILD_DIR/tests/quenlo-fake-portal" "$work/saves" 1 >"$work/portal.log" 2>&1 &
pids+=($!)
"$QUENLO_BUILD_DIR/tests/quenlo-fake-desktop" --notifications >"$work/desktop.log" 2>&1 &
pids+=($!)
node "$here/server.mjs" 47831 acceptance "$work/out" >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  grep -q '^owned' "$work/portal.log" && grep -q '^owned' "$work/desktop.log" && grep -q listening "$work/server.log" && break
  sleep 0.1
done
grep -q '^owned' "$work/portal.log" || fail "the fake portal did not start: $(cat "$work/portal.log")"

# The page's question dialog is closed the way a window manager would.
( id=$(wait_window "Probe question" 120) && "$QUENLO_XCLOSE" "$id" ) &
pids+=($!)

# A window opened without focus still takes focus later: its hints say it
# accepts input and only that it is not focused when mapped.
( id=$(wait_window "Second" 120) && xprop -id "$id" WM_HINTS _NET_WM_USER_TIME >"$work/second.hints.tmp" &&
  mv "$work/second.hints.tmp" "$work/second.hints" ) &
pids+=($!)

# The file chooser goes through the portal, as inside a sandbox.
GTK_USE_PORTAL=1 "$probe" >"$work/probe.log" 2>&1 &
pid=$!
pids+=($pid)
for _ in $(seq 1 ${IPC_WAIT:-900}); do
  [ -f "$work/out/result.json" ] && [ -f "$work/out/stranger.json" ] && [ -f "$work/out/stayed.json" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the shell ended early: $(cat "$work/probe.log")"
  sleep 0.1
done
[ -f "$work/out/result.json" ] || fail "no result from the page: $(tail -n 20 "$work/server.log") $(tail -n 20 "$work/probe.log")"
for _ in $(seq 1 50); do [ -f "$work/second.hints" ] && break; sleep 0.1; done
node "$here/check.mjs" "$work" "$probe"
