// @vitest-environment node
// Everything under public/ is copied into the export and served as it is: only files a page loads
// belong there, never the scripts that made them.
import { readdirSync } from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";

const publicDir = path.join(path.dirname(new URL(import.meta.url).pathname), "public");
const servedKinds = new Set([".svg", ".png", ".ico", ".mp3", ".json", ".webmanifest", ".txt", ".woff2"]);
/** Link-verification files are served under fixed names without an extension. */
const servedAsNamed = (file: string) => file.startsWith(`.well-known${path.sep}`);

function filesUnder(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    return entry.isDirectory() ? filesUnder(full) : [path.relative(publicDir, full)];
  });
}

describe("site files", () => {
  it("public/ holds only files that pages load", () => {
    const files = filesUnder(publicDir);
    expect(files.length).toBeGreaterThan(0);
    expect(files.filter((file) => !servedKinds.has(path.extname(file).toLowerCase()) && !servedAsNamed(file))).toEqual([]);
  });
});
