// After `next build`: the client-only content routes keep their router payload but lose their HTML
// page, so they open only through in-app navigation; a direct load of such an address is answered
// with the start page, like any address without a page of its own.
import { readFileSync, rmSync, existsSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const out = path.join(webDir, "out");
const routes = JSON.parse(readFileSync(path.join(webDir, "content", "clientOnlyRoutes.json"), "utf8"));

for (const route of routes) {
  const page = path.join(out, `${route.slice(1)}.html`);
  const payload = path.join(out, `${route.slice(1)}.txt`);
  if (!existsSync(payload)) throw new Error(`client-only route ${route} has no payload in ${out}`);
  rmSync(page, { force: true });
}
