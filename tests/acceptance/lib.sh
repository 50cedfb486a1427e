# Helpers for desktop tests (sourced; run under run-desktop).
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok - $*"; }

# wait_window NAME [SECONDS]: prints the id of the first mapped top-level window
# whose title is exactly NAME.
wait_window() {
  local name=$1 limit=${2:-60} id
  for _ in $(seq 1 $((limit * 10))); do
    id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# wait_gone PID [SECONDS]: waits for a child process to end and sets STATUS
# to its exit status; fails when it is still running after SECONDS. Call it
# directly, not in $(...), so that the child belongs to the calling shell.
wait_gone() {
  local pid=$1 limit=${2:-20}
  for _ in $(seq 1 $((limit * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      STATUS=0
      wait "$pid" 2>/dev/null || STATUS=$?
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# start_reporter PORT DIR: a loopback HTTP server that stores every POST body
# as DIR/N.json; its pid is in REPORTER_PID.
start_reporter() {
  local port=$1 dir=$2
  mkdir -p "$dir"
  python3 - "$port" "$dir" <<'PY' &
import http.server, os, sys
port, out = int(sys.argv[1]), sys.argv[2]
class H(http.server.BaseHTTPRequestHandler):
    def _cors(self):
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Access-Control-Allow-Headers", "*")
    def do_OPTIONS(self):
        self.send_response(204); self._cors(); self.end_headers()
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        n = len(os.listdir(out))
        with open(os.path.join(out, f"{n}.tmp"), "wb") as f:
            f.write(body)
        os.rename(os.path.join(out, f"{n}.tmp"), os.path.join(out, f"{n}.json"))
        self.send_response(204); self._cors(); self.end_headers()
    def log_message(self, *a):
        pass
http.server.ThreadingHTTPServer(("127.0.0.1", port), H).serve_forever()
PY
  REPORTER_PID=$!
  for _ in $(seq 1 50); do
    python3 -c "import socket,sys; socket.create_connection(('127.0.0.1',$port),0.2)" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "reporter did not start"
}

# wait_report DIR N [SECONDS]: prints the N-th report (0-based) once it exists.
wait_report() {
  local dir=$1 n=$2 limit=${3:-60}
  for _ in $(seq 1 $((limit * 10))); do
    [ -f "$dir/$n.json" ] && { cat "$dir/$n.json"; return 0; }
    sleep 0.1
  done
  return 1
}

# json_get JSON EXPR: evaluates a Python expression over the parsed JSON as `j`.
json_get() { python3 -c "import json,sys; j=json.loads(sys.argv[1]); print($2)" "$1"; }
