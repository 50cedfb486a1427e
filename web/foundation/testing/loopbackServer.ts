// A tiny HTTP server on loopback for tests of the request pipeline: each test says how paths answer,
// and every request is logged with its method, path, headers and body.
import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";

export interface LoggedRequest {
  method: string;
  path: string;
  headers: IncomingMessage["headers"];
  body: string;
}

export type Handler = (req: LoggedRequest, res: ServerResponse) => void;

export interface LoopbackServer {
  base: string;
  log: LoggedRequest[];
  handle(handler: Handler): void;
  close(): Promise<void>;
}

export function json(res: ServerResponse, status: number, body: unknown, headers: Record<string, string> = {}) {
  res.writeHead(status, { "Content-Type": "application/json", ...headers });
  res.end(body === undefined ? "" : JSON.stringify(body));
}

export async function startLoopbackServer(): Promise<LoopbackServer> {
  let handler: Handler = (_req, res) => json(res, 404, { detail: "Not found." });
  const log: LoggedRequest[] = [];
  const open = new Set<ServerResponse>();
  const server = createServer((req, res) => {
    const chunks: Buffer[] = [];
    req.on("data", (c: Buffer) => chunks.push(c));
    req.on("end", () => {
      const entry: LoggedRequest = {
        method: req.method ?? "GET",
        path: (req.url ?? "/").replace(/^\/api\//, ""),
        headers: req.headers,
        body: Buffer.concat(chunks).toString("utf8"),
      };
      log.push(entry);
      open.add(res);
      res.on("close", () => open.delete(res));
      handler(entry, res);
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  return {
    base: `http://127.0.0.1:${port}/api/`,
    log,
    handle(next) {
      handler = next;
    },
    async close() {
      for (const res of open) res.destroy();
      server.closeAllConnections();
      await new Promise<void>((resolve) => server.close(() => resolve()));
    },
  };
}

/** A signed-looking token whose middle part carries `exp` (seconds since the epoch). */
export function makeToken(name: string, expSeconds: number = Math.floor(Date.now() / 1000) + 3600): string {
  const part = (v: unknown) => Buffer.from(JSON.stringify(v)).toString("base64url");
  return `${part({ alg: "none" })}.${part({ exp: expSeconds, name })}.sig-${name}`;
}
