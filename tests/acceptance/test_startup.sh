#!/usr/bin/env bash
# The shell starts, shows its main window with the embedded start page under
# its policy, keeps storage across runs, stays single-instance, and ends when
# its last window closes.
source "$(dirname "$0")/lib.sh"
: "${QUENLO_PROBE_BIN:?}" "${QUENLO_BIN:?}" "${QUENLO_XCLOSE:?}"

reports=$QUENLO_TEST_WORK/reports
start_reporter 47811 "$reports"
trap 'kill $REPORTER_PID 2>/dev/null || true' EXIT

"$QUENLO_PROBE_BIN" >"$QUENLO_TEST_WORK/probe.log" 2>&1 &
pid=$!
win=$(wait_window Quenlo 60) || { cat "$QUENLO_TEST_WORK/probe.log"; fail "no window titled Quenlo"; }

geometry=$(xwininfo -id "$win")
width=$(awk '/Width:/ {print $2}' <<<"$geometry")
height=$(awk '/Height:/ {print $2}' <<<"$geometry")
[ "$width" = 1200 ] && [ "$height" = 800 ] || fail "window is ${width}x${height}, expected 1200x800"
pass "main window is 1200 x 800"
x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$geometry")
y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$geometry")
[ "$x" = 360 ] && [ "$y" = 140 ] || fail "window at $x,$y, expected centred on 1920x1080 (360,140)"
pass "main window is centred"

hints=$(xprop -id "$win" WM_NORMAL_HINTS)
grep -q "minimum size: 800 by 600" <<<"$hints" || fail "minimum size hint missing: $hints"
pass "minimum size 800 x 600"

report=$(wait_report "$reports" 0 60) || { cat "$QUENLO_TEST_WORK/probe.log"; fail "the start page never reported"; }
[ "$(json_get "$report" 'j["origin"]')" = "quenlo://localhost" ] || fail "page origin: $report"
[ "$(json_get "$report" 'j["hashed"]')" = True ] || fail "hashed inline script did not run: $report"
[ "$(json_get "$report" 'j["unhashed"]')" = False ] || fail "unhashed inline script ran: $report"
[ "$(json_get "$report" '"script-src" in " ".join(j["violations"]) or "script-src-elem" in " ".join(j["violations"])')" = True ] \
  || fail "no script-src violation reported: $report"
[ "$(json_get "$report" 'j["launches"]')" = 1 ] || fail "local storage: $report"
[ "$(json_get "$report" 'j["idbRuns"]')" = 1 ] || fail "IndexedDB: $report"
pass "hashed inline scripts run, an unhashed one is blocked"

# A second launch hands over and ends before any window of its own exists.
"$QUENLO_PROBE_BIN" >"$QUENLO_TEST_WORK/second.log" 2>&1 &
second=$!
wait_gone "$second" 15 || fail "second launch did not end"
[ "$STATUS" = 0 ] || fail "second launch ended with $STATUS"
[ "$(pgrep -c -f "^$QUENLO_PROBE_BIN\$" || true)" = 1 ] || fail "more than one instance runs"
[ "$(xdotool search --onlyvisible --name '^Quenlo$' | wc -l)" = 1 ] || fail "the second launch created a window"
pass "second launch exits 0 and leaves one process"

# Closing the last window ends the process with status 0.
"$QUENLO_XCLOSE" "$win"
wait_gone "$pid" 20 || fail "process did not end after its last window closed"
[ "$STATUS" = 0 ] || fail "process ended with $STATUS"
pass "closing the last window ends the process with 0"

# Storage persists on the app origin across runs.
"$QUENLO_PROBE_BIN" >"$QUENLO_TEST_WORK/third.log" 2>&1 &
pid=$!
report=$(wait_report "$reports" 1 60) || fail "no report from the second run"
[ "$(json_get "$report" 'j["launches"]')" = 2 ] || fail "local storage did not persist: $report"
[ "$(json_get "$report" 'j["idbRuns"]')" = 2 ] || fail "IndexedDB did not persist: $report"
pass "local storage and IndexedDB persist on quenlo://localhost"
win=$(wait_window Quenlo 30)
"$QUENLO_XCLOSE" "$win"
wait_gone "$pid" 20 || kill "$pid"

# The real program shows its embedded start page.
"$QUENLO_BIN" >"$QUENLO_TEST_WORK/real.log" 2>&1 &
pid=$!
win=$(wait_window Quenlo 60) || { cat "$QUENLO_TEST_WORK/real.log"; fail "the program shows no window"; }
pass "the program opens its main window"
"$QUENLO_XCLOSE" "$win"
wait_gone "$pid" 20 || fail "the program did not end"
[ "$STATUS" = 0 ] || fail "the program ended with $STATUS"
pass "the program ends with 0"
