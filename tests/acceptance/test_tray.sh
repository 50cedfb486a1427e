#!/usr/bin/env bash
# The tray of the real shell on a private bus with fake desktop services: the
# item registers with the watcher, its exported menu follows the models the
# page sends, clicks come back as events or show/hide/quit, the ticker
# announces a phase end while "main" is hidden, notices reach the daemon, a
# second launch raises "main", and start-up fails without an indicator library.
source "$(dirname "$0")/lib.sh"
: "${QUENLO_BUILD_DIR:?}" "${QUENLO_PROBE_BIN:?}" "${QUENLO_XCLOSE:?}"
probe=$QUENLO_BUILD_DIR/tests/quenlo-tray-probe
fake=$QUENLO_BUILD_DIR/tests/quenlo-fake-desktop
work=$QUENLO_TEST_WORK
crash_log=$XDG_DATA_HOME/live.quenlo.app/logs/crash.log

# The control server the tray probe page polls: commands from $work/ctl/cmd/N.json,
# replies to $work/ctl/reply/N.json, events to $work/ctl/event/N.json.
ctl=$work/ctl
start_control() {
  rm -rf "$ctl"
  mkdir -p "$ctl/cmd" "$ctl/reply" "$ctl/event"
  python3 - "$ctl" <<'PY' &
import http.server, os, sys
root = sys.argv[1]
state = {"next": 0}
def store(kind, body):
    d = os.path.join(root, kind)
    n = len([f for f in os.listdir(d) if f.endswith(".json")])
    with open(os.path.join(d, f"{n}.tmp"), "wb") as f:
        f.write(body)
    os.rename(os.path.join(d, f"{n}.tmp"), os.path.join(d, f"{n}.json"))
class H(http.server.BaseHTTPRequestHandler):
    def _cors(self):
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Access-Control-Allow-Headers", "*")
    def do_OPTIONS(self):
        self.send_response(204); self._cors(); self.end_headers()
    def do_GET(self):
        path = os.path.join(root, "cmd", f"{state['next']}.json")
        if os.path.exists(path):
            state["next"] += 1
            body = open(path, "rb").read()
            self.send_response(200); self._cors()
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body))); self.end_headers()
            self.wfile.write(body)
        else:
            self.send_response(204); self._cors(); self.end_headers()
    def do_POST(self):
        store(self.path.strip("/"), self.rfile.read(int(self.headers.get("Content-Length", "0"))))
        self.send_response(204); self._cors(); self.end_headers()
    def log_message(self, *a):
        pass
http.server.ThreadingHTTPServer(("127.0.0.1", 47821), H).serve_forever()
PY
  CONTROL_PID=$!
  for _ in $(seq 1 50); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1',47821),0.2)" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "control server did not start"
}
commands=0
replies=0
events=0
# call COMMAND ARGS_JSON: runs the command in the page; its reply is in $reply.
call() {
  printf '{"command":%s,"args":%s}' "$(json_str "$1")" "$2" >"$ctl/cmd/$commands.tmp"
  mv "$ctl/cmd/$commands.tmp" "$ctl/cmd/$commands.json"
  commands=$((commands + 1))
  reply=$(wait_report "$ctl/reply" "$replies" 30) || fail "no reply to $1"
  replies=$((replies + 1))
}
# expect_reply COMMAND ARGS_JSON REPLY
expect_reply() {
  call "$1" "$2"
  [ "$reply" = "$3" ] || fail "$1 $2 answered $reply, expected $3"
}
json_str() { python3 -c 'import json,sys; print(json.dumps(sys.argv[1]))' "$1"; }
# expect_event JSON: the next event the page heard is [name, payload].
expect_event() {
  local got
  got=$(wait_report "$ctl/event" "$events" 20) || fail "no event, expected $1"
  events=$((events + 1))
  [ "$(json_get "$got" 'json.dumps([j["event"], j.get("payload")], separators=(",", ":"))')" = "$1" ] \
    || fail "event $got, expected $1"
}

# menu_layout: one line per exported menu item, "ID|LABEL|FLAGS", in menu order.
menu_layout() {
  gdbus call --session --dest "$item_bus" --object-path "$menu_path" \
    --method com.canonical.dbusmenu.GetLayout 0 'int32 -1' '@as []' | python3 "$(dirname "$0")/fakes/menu_layout.py"
}
labels() { menu_layout | cut -d'|' -f2,3 | paste -sd';'; }
click() {
  local id
  id=$(menu_layout | awk -F'|' -v l="$1" '$2 == l {print $1; exit}')
  [ -n "$id" ] || fail "no menu item \"$1\": $(labels)"
  gdbus call --session --dest "$item_bus" --object-path "$menu_path" \
    --method com.canonical.dbusmenu.Event "$id" clicked '<int32 0>' 0 >/dev/null
}
visible() { [ -n "$(xdotool search --onlyvisible --name '^Quenlo$' 2>/dev/null | head -n1)" ]; }
wait_visible() {
  for _ in $(seq 1 100); do
    if [ "$1" = yes ] && visible; then return 0; fi
    if [ "$1" = no ] && ! visible; then return 0; fi
    sleep 0.1
  done
  return 1
}

# --- With a tray host and a notification daemon -----------------------------
"$fake" --watcher --notifications >"$work/fake.log" 2>&1 &
fake_pid=$!
trap 'kill $fake_pid $CONTROL_PID 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do [ "$(grep -c '^owned' "$work/fake.log")" = 2 ] && break; sleep 0.1; done
[ "$(grep -c '^owned' "$work/fake.log")" = 2 ] || fail "fake services did not start: $(cat "$work/fake.log")"
start_control

# A session with both displays and the floating panel on: the shell forces
# X11 for itself, but programs it starts get the user's environment.
mkdir -p "$work/bin" "$XDG_CONFIG_HOME/live.quenlo.app"
printf '1\n' >"$XDG_CONFIG_HOME/live.quenlo.app/floating-panel-enabled"
cat >"$work/bin/xdg-open" <<'SH'
#!/bin/sh
printf '%s\n' "$#" "$1" "${GDK_BACKEND-unset}" >"$QUENLO_TEST_WORK/opened"
SH
chmod +x "$work/bin/xdg-open"
PATH="$work/bin:$PATH" WAYLAND_DISPLAY=wayland-quenlo-none "$probe" >"$work/probe.log" 2>&1 &
pid=$!
expect_event '["ready",null]'

for _ in $(seq 1 100); do grep -q '^item ' "$work/fake.log" && break; sleep 0.1; done
line=$(grep -m1 '^item ' "$work/fake.log") || fail "the tray item never registered: $(cat "$work/probe.log")"
item_bus=$(awk '{print $2}' <<<"$line")
item_path=$(awk '{print $3}' <<<"$line")
pass "the tray item registers with the watcher ($item_path)"

# prop NAME: a property of the tray item, without its GVariant wrapping.
prop() {
  gdbus call --session --dest "$item_bus" --object-path "$item_path" \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$1" |
    sed -E "s/^\(<(objectpath )?'?//; s/'?>,\)$//"
}
menu_path=$(prop Menu)
[ "$(labels)" = "Show|;Hide|;Quit|" ] || fail "first menu: $(labels)"
pass "the menu right after start is Show, Hide, Quit"

icon_dir=$(prop IconThemePath)
[ "$(prop IconName)" = tray-icon-main ] && [ -s "$icon_dir/tray-icon-main.png" ] || fail "tray icon: $(prop IconName) in $icon_dir"
[ "$(stat -c %a "$icon_dir")" = 700 ] && [[ "$icon_dir" == "$XDG_RUNTIME_DIR"/* ]] || fail "icon directory $icon_dir is not private"
python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); sys.exit(0 if struct.unpack(">II", d[16:24]) == (32, 32) else 1)' \
  "$icon_dir/tray-icon-main.png" || fail "the tray icon is not the 32 x 32 window icon"
pass "the tray icon is the default window icon, in a private runtime directory"

[ "$(grep -cE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} start v0\.1\.0$' "$crash_log")" = 1 ] \
  || fail "crash log: $(cat "$crash_log" 2>&1)"
pass "the crash log holds one start line"

expect_reply tray_available '{}' '{"ok":true,"value":true}'
pass "tray_available is true with a watcher"

expect_reply open_url '{"url":"https://example.com/a b?x=1&y=$(id)"}' '{"ok":true,"value":null}'
[ "$(cat "$work/opened")" = "$(printf '1\nhttps://example.com/a b?x=1&y=$(id)\nunset')" ] \
  || fail "the opener got: $(cat "$work/opened")"
pass "open_url hands the URL as one argument to xdg-open, without the forced GDK_BACKEND"
rm -f "$work/opened"
call open_url '{"url":"file:///etc/passwd"}'
[ "$(json_get "$reply" 'j["ok"]')" = False ] && [ ! -e "$work/opened" ] || fail "a file URL was opened: $reply"
pass "open_url refuses other schemes"

icon=$(python3 -c '
import base64, struct, zlib
raw = b"".join(b"\x00" + b"\xff\x00\x00\xff" * 4 for _ in range(4))
def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 4, 8, 6, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
print(base64.b64encode(png).decode())')
model='{"model":{"pomodoro":{"kind":"running","title":"Focus 1/4","paused":false,"canAdd":false,"canRemove":true},
  "running":[{"activityId":7,"name":"R&D","icon":"'$icon'"}],"clock":"day",
  "suggested":[{"activityId":9,"name":"Writing"}],"recent":[{"activityId":3,"name":"E_mail"}],
  "more":[{"activityId":12,"name":"Sport"}]}}'
expect_reply set_tray_menu "$model" '{"ok":true,"value":null}'
expected="Focus 1/4|off;Pause|;Skip phase|;+1 min|off;−1 min|;Stop session…|;|sep;Stop R&D|icon;Show today's total|check,on;|sep;Likely next|off;Writing|;|sep;E__mail|;More activities|sub;Sport|;|sep;Show|;Hide|;Quit|"
for _ in $(seq 1 50); do [ "$(labels)" = "$expected" ] && break; sleep 0.1; done
[ "$(labels)" = "$expected" ] || fail "menu after set_tray_menu: $(labels)"
pass "the exported menu follows the model (labels, ids, states, submenu, picture)"

call set_tray_menu '{"model":{"running":null,"suggested":[],"recent":[],"more":[]}}'
[ "$(json_get "$reply" 'j["ok"]')" = False ] || fail "a bad model was accepted: $reply"
sleep 0.3
[ "$(labels)" = "$expected" ] || fail "a refused model changed the menu: $(labels)"
pass "a refused model leaves the menu as it was"

click "Stop R&D"; expect_event '["tray-action",{"activityId":7,"kind":"stop"}]'
click "Writing"; expect_event '["tray-action",{"activityId":9,"kind":"start"}]'
click "Sport"; expect_event '["tray-action",{"activityId":12,"kind":"start"}]'
click "Pause"; expect_event '["tray-pomodoro","pause"]'
click "−1 min"; expect_event '["tray-pomodoro","minus"]'
click "Show today's total"; expect_event '["tray-clock",null]'
pass "menu clicks reach the page as tray-action, tray-pomodoro and tray-clock"

click "Hide"
wait_visible no || fail "Hide left the window visible"
pass "Hide hides the main window"

ends=$(( $(date +%s%3N) + 1500 ))
expect_reply set_tray_reading '{"startedAtMs":0,"others":0,"sum":false,"countdown":{"endsAtMs":'$ends',"leftMs":1500,"focus":true,"waiting":false}}' '{"ok":true,"value":null}'
expect_event '["tray-phase-due",null]'
expect_reply set_tray_reading '{"startedAtMs":0,"others":1,"sum":false,"countdown":{"endsAtMs":'$ends',"leftMs":0,"focus":true,"waiting":false}}' '{"ok":true,"value":null}'
sleep 1.2
[ ! -f "$ctl/event/$events.json" ] || fail "the same phase end was announced twice: $(cat "$ctl/event/$events.json")"
pass "the phase end is announced once while main is hidden"

# A second launch while main is hidden brings it back.
"$probe" >"$work/second.log" 2>&1 &
second=$!
wait_gone "$second" 15 || fail "the second launch did not end"
[ "$STATUS" = 0 ] || fail "the second launch ended with $STATUS"
wait_visible yes || fail "the second launch did not raise main"
pass "a second launch raises the hidden main window and ends with 0"

click "Hide"; wait_visible no || fail "Hide"
click "Show"; wait_visible yes || fail "Show did not bring main back"
pass "Show brings the main window back"

expect_reply show_phase_notice '{"title":"Break is over","body":"Choose the activity for the focus"}' '{"ok":true,"value":null}'
for _ in $(seq 1 30); do grep -q '^notify ' "$work/fake.log" && break; sleep 0.1; done
[ "$(grep '^notify ' "$work/fake.log" | cut -f2-)" = "$(printf 'Break is over\tChoose the activity for the focus')" ] \
  || fail "notification: $(grep '^notify ' "$work/fake.log")"
pass "show_phase_notice reaches the notification daemon with title and body"

click "Quit"
wait_gone "$pid" 20 || fail "Quit did not end the process"
[ "$STATUS" = 0 ] || fail "Quit ended with $STATUS"
pass "Quit ends the process with 0"
[ "$(grep -c ' start v0.1.0$' "$crash_log")" = 1 ] || fail "the second launch wrote a start line"
pass "a second launch writes no start line"

# --- Without a tray host -----------------------------------------------------
kill "$fake_pid"; wait "$fake_pid" 2>/dev/null || true
"$fake" --notifications >"$work/fake2.log" 2>&1 &
fake_pid=$!
for _ in $(seq 1 50); do grep -q '^owned' "$work/fake2.log" && break; sleep 0.1; done
kill "$CONTROL_PID"; wait "$CONTROL_PID" 2>/dev/null || true
start_control; commands=0; replies=0; events=0
"$probe" >"$work/probe2.log" 2>&1 &
pid=$!
expect_event '["ready",null]'
expect_reply tray_available '{"any":{"thing":1}}' '{"ok":true,"value":false}'
pass "tray_available is false without a watcher"
kill "$fake_pid"; wait "$fake_pid" 2>/dev/null || true
call show_phase_notice '{"title":"t","body":"b"}'
[ "$(json_get "$reply" 'j["ok"]')" = False ] || fail "a notice without a daemon succeeded: $reply"
pass "show_phase_notice fails with the bus error without a daemon"
win=$(wait_window Quenlo 10) || fail "no window"
"$QUENLO_XCLOSE" "$win"
wait_gone "$pid" 20 || kill "$pid"

# --- Without an indicator library -------------------------------------------
# A private mount namespace where every indicator library file reads as empty.
libs=$(for name in libayatana-appindicator3.so.1 libappindicator3.so.1 libayatana-appindicator3.so libappindicator3.so; do
  ldconfig -p | awk -v n="$name" '$1 == n {print $NF}'
  for dir in /lib /usr/lib /lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu /usr/local/lib; do
    if [ -e "$dir/$name" ]; then echo "$dir/$name"; fi
  done
done | xargs -r readlink -f | sort -u)
if unshare -m true 2>/dev/null; then
  status=0
  unshare -m bash -c 'for f in '"$(echo $libs)"'; do mount --bind /dev/null "$f" || exit 90; done; exec "$0"' \
    "$QUENLO_PROBE_BIN" >"$work/nolib.log" 2>&1 || status=$?
  [ "$status" = 101 ] || fail "without an indicator library the shell ended with $status: $(cat "$work/nolib.log")"
  grep -q 'Failed to setup app: ' "$work/nolib.log" || fail "no setup failure text: $(cat "$work/nolib.log")"
  pass "without an indicator library start-up fails with \"Failed to setup app: \" and 101"
  grep -q ' PANIC v0.1.0 thread=main .*' "$crash_log" && grep -q 'Failed to setup app: ' "$crash_log" \
    || fail "the setup failure is not in the crash log: $(cat "$crash_log")"
  pass "the fatal error is recorded as a PANIC entry in the crash log"
else
  echo "skip - no mount namespace here: the loader's failure is covered by the unit tests"
fi
