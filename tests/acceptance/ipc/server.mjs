// The loopback side of the IPC probe page: GET /scenario names what the page
// runs; GET /remote-page is a remote page; POST /log prints the body; POST /NAME stores the body as OUT_DIR/NAME.json (written whole).
// Usage: node server.mjs PORT SCENARIO OUT_DIR
import { createServer } from "node:http";
import { renameSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const [port, scenario, out] = process.argv.slice(2);
const cors = { "Access-Control-Allow-Origin": "*", "Access-Control-Allow-Headers": "*" };
createServer((req, res) => {
  console.log(req.method, req.url);
  if (req.method === "OPTIONS") return res.writeHead(204, cors).end();
  if (req.method === "GET" && req.url === "/scenario") return res.writeHead(200, cors).end(scenario);
  if (req.method === "GET" && req.url === "/remote-page")
    // A remote page: it must never load inside an app window.
    return res
      .writeHead(200, { "Content-Type": "text/html" })
      .end(`<!doctype html><script>fetch("/remote-loaded", { method: "POST", body: "{}" });</script>`);
  if (req.method !== "POST") return res.writeHead(404, cors).end();
  const chunks = [];
  req.on("data", (c) => chunks.push(c));
  req.on("end", () => {
    const name = req.url.replace(/[^a-z0-9-]/gi, "");
    if (name === "log") {
      console.log("page:", Buffer.concat(chunks).toString());
      return res.writeHead(204, cors).end();
    }
    writeFileSync(join(out, `${name}.tmp`), Buffer.concat(chunks));
    renameSync(join(out, `${name}.tmp`), join(out, `${name}.json`));
    res.writeHead(204, cors).end();
  });
}).listen(Number(port), "127.0.0.1", () => console.log("listening"));
