"""A stand-in sign-in provider on loopback for the in-app sign-in window.

/redirect answers 302 to /cb (the redirect the window must intercept),
/script navigates there by script, /elsewhere first tells /probe what the
page can reach of the shell and then navigates by script to /other (which
no prefix of the test matches). Every request's path and query is appended
to the log file, one a line.
"""
import http.server
import sys

port, log = int(sys.argv[1]), sys.argv[2]

PAGE = "<html><head><title>{title}</title></head><body>{title}{script}</body></html>"
NAVIGATE = "<script>setTimeout(function () {{ location.href = '{to}'; }}, 100);</script>"
# What a remote page in the sign-in window can reach: the bridge object, the
# IPC message handler and the app's own scheme.
PROBE = """<script>
var handlers = window.webkit && window.webkit.messageHandlers;
fetch("quenlo://localhost/index.html").then(function () { return "reached"; }, function () { return "refused"; })
  .then(function (app) {
    var q = "bridge=" + typeof window.__QUENLO_BRIDGE__ + "&handler=" + typeof (handlers && handlers.quenlo) + "&app=" + app;
    return fetch("/probe?" + q);
  })
  .finally(function () { location.href = "/other?x=1"; });
</script>"""


class Site(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(log, "a") as f:
            f.write(self.path + "\n")
        path = self.path.split("?")[0]
        if path == "/redirect":
            self.send_response(302)
            self.send_header("Location", "/cb?code=c302&state=s1#done")
            self.end_headers()
            return
        script = ""
        if path == "/script":
            script = NAVIGATE.format(to="/cb?code=cjs")
        elif path == "/elsewhere":
            script = PROBE
        body = PAGE.format(title=path.strip("/") or "root", script=script).encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


http.server.ThreadingHTTPServer(("127.0.0.1", port), Site).serve_forever()
