#!/usr/bin/env bash
# The in-app sign-in window of the real shell against a local sign-in site:
# a server redirect (302) and a script navigation to the prefix reach every
# app window as "oauth-webview-callback" with the full address, the target is
# never fetched and the window goes; other navigations proceed; a label in
# use and a malformed address are refused; the shell's own end raises no close
# request, the user's does; the remote page reaches nothing of
# the shell. Also the browser sign-in's loopback commands through the bridge.
source "$(dirname "$0")/lib.sh"
: "${QUENLO_BUILD_DIR:?}" "${QUENLO_XCLOSE:?}"
probe=$QUENLO_BUILD_DIR/tests/quenlo-oauth-probe
work=$QUENLO_TEST_WORK
reports=$work/reports
site_log=$work/site.log
touch "$site_log"

start_reporter 47812 "$reports"
python3 "$(dirname "$0")/oauth/signin_site.py" 47832 "$site_log" &
site_pid=$!
trap 'kill $REPORTER_PID $site_pid 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1',47832),0.2)" 2>/dev/null && break
  sleep 0.1
done

"$probe" >"$work/probe.log" 2>&1 &
pid=$!
# The browser's callback, once the page has armed the loopback listener.
for _ in $(seq 1 900); do grep -qs '"loopback-armed"' "$reports"/*.json && break; sleep 0.1; done
grep -qs '"loopback-armed"' "$reports"/*.json || { cat "$reports"/*.json; cat "$work/probe.log"; fail "no loopback listener"; }
page=$(curl -sS --max-time 10 'http://127.0.0.1:21849/?code=4%2F0Ab+x&state=f00&scope=email') || fail "no answer on the loopback port" 
[ "$page" = "<html><body style='font-family:system-ui;text-align:center;padding-top:50px'><h2>Authentication successful!</h2><p>You can close this tab and return to Quenlo.</p><script>window.close()</script></body></html>" ] \
  || fail "callback page: $page"
pass "the browser's callback gets the success page"

# Two redirects heard by the listener window, two redirect steps, the last
# window step and three loopback steps.
wait_report "$reports" 7 90 >/dev/null || {
  cat "$reports"/*.json 2>/dev/null; cat "$work/probe.log"; fail "the page did not report all its steps"
}
sleep 0.5  # a late extra event would show up as a ninth report

site=http://127.0.0.1:47832
python3 - "$reports" "$site" <<'PY' || fail "reports: $(cat "$reports"/*.json)"
import json, os, sys
reports, site = sys.argv[1], sys.argv[2]
got = [json.load(open(os.path.join(reports, f))) for f in sorted(os.listdir(reports), key=lambda f: int(f.split(".")[0]))]
assert len(got) == 8, f"{len(got)} reports"
steps = {}
for r in got:
    steps.setdefault(r["step"], []).append(r)
assert "fault" not in steps, steps["fault"]
want = [site + "/cb?code=c302&state=s1#done", site + "/cb?code=cjs"]
redirect = steps["redirect"]
for r, address in zip(redirect, want):
    assert r["opened"] == {"answer": None}, r
    assert r["heard"] and r["event"] == address, r
    assert r["gone"], r
assert sorted(r["event"] for r in steps["listener-heard"]) == sorted(want), steps["listener-heard"]
other = steps["other"][0]
assert other["opened"] == {"answer": None}, other
assert other["duplicate"] == {"error": "a window with the label `apple-auth` already exists"}, other
assert "not absolute" in other["malformed"].get("error", ""), other  # the URL parser's own text
assert other["faulty"] == [
    {"error": "invalid args `title` for command `open_oauth_webview`: command open_oauth_webview missing required key title"},
    {"error": "invalid args `url` for command `open_oauth_webview`: invalid type: integer `7`, expected a string"},
], other
assert sorted(other["labels"]) == ["apple-auth", "floating-panel", "main"], other
assert other["events"] == 2, other
assert other["closeRequests"] == 0, other
assert steps["loopback-armed"][0]["port"] == 21849, steps["loopback-armed"]
assert steps["loopback"][0]["result"] == {
    "answer": '{"code":"4/0Ab x","redirect_uri":"http://localhost:21849","state":"f00"}'}, steps["loopback"]
cancel = steps["loopback-cancel"][0]
assert cancel["result"] == {"error": "OAuth sign-in was cancelled"}, cancel
assert cancel["after"] == {"error": "No OAuth server running"}, cancel
PY
pass "both redirects reach the main and the listener window with the full address; the window goes each time"
pass "a label in use, a malformed address and faulty arguments are refused with their texts"
pass "the page receives the callback's code, redirect address and state; a cancel ends a wait"

grep -q '^/cb' "$site_log" && fail "the redirect target was fetched: $(cat "$site_log")"
pass "the redirect target is never fetched"
for _ in $(seq 1 100); do grep -q '^/other?x=1$' "$site_log" && break; sleep 0.1; done
grep -q '^/other?x=1$' "$site_log" || fail "a navigation off the prefix did not proceed: $(cat "$site_log")"
pass "a navigation off the prefix proceeds"
grep -qx '/probe?bridge=undefined&handler=undefined&app=refused' "$site_log" \
  || fail "the remote page reached the shell: $(grep '^/probe' "$site_log")"
pass "the remote page sees no bridge, no IPC handler and not the app scheme"

[ -z "$(xdotool search --onlyvisible --name '^Sign in with Apple$' 2>/dev/null)" ] || fail "the sign-in window is still shown"
win=$(wait_window "Other sign-in" 10) || fail "the window off the prefix is not shown"
geometry=$(xwininfo -id "$win")
width=$(awk '/Width:/ {print $2}' <<<"$geometry")
height=$(awk '/Height:/ {print $2}' <<<"$geometry")
[ "$width" = 500 ] && [ "$height" = 700 ] || fail "sign-in window is ${width}x${height}, expected 500x700"
pass "the sign-in window is 500 x 700"

"$QUENLO_XCLOSE" "$win"
closed=$(wait_report "$reports" 8 20) || fail "the page heard no close request of the sign-in window"
[ "$(json_get "$closed" 'j["step"], j["closeRequests"], j["gone"]')" = "user-closed 1 True" ] || fail "after the close: $closed"
pass "a user's close request reaches the page, which ends the window"

kill "$pid" 2>/dev/null || true
wait_gone "$pid" 10 || true
