// @vitest-environment node
// The import-direction check: a table of imports from one file, and whether the check refuses them.
import path from "node:path";
import { ESLint } from "eslint";
import { describe, expect, it } from "vitest";

const webDir = path.dirname(new URL(import.meta.url).pathname);
const eslint = new ESLint({ cwd: webDir });

const cases: Array<{ file: string; spec: string; refused: boolean }> = [
  { file: "foundation/zz.ts", spec: "@/frame/AppProviders", refused: true },
  { file: "foundation/zz.ts", spec: "@/tracking", refused: true },
  { file: "foundation/api/zz.ts", spec: "../../tracking-views", refused: true },
  { file: "foundation/api/zz.ts", spec: "../connectivity", refused: false },
  { file: "tracking/zz.ts", spec: "@/foundation/api/client", refused: false },
  { file: "tracking/zz.ts", spec: "@/history", refused: true },
  { file: "history/zz.ts", spec: "@/tracking-views", refused: false },
  { file: "history/zz.ts", spec: "@/tracking-views/index", refused: false },
  { file: "history/zz.ts", spec: "@/tracking-views/tiles/Tile", refused: true },
  { file: "history/zz.ts", spec: "../reports/statistics", refused: true },
  { file: "history/day/zz.ts", spec: "../timeline/layout", refused: false },
  { file: "history/zz.ts", spec: "@/frame/DesktopSidebar", refused: true },
  { file: "frame/zz.ts", spec: "@/tracking-views/track/TrackPage", refused: false },
  { file: "frame/zz.ts", spec: "@/app/layout", refused: true },
  { file: "app/zz/page.tsx", spec: "@/frame/RootRedirect", refused: false },
  { file: "history/zz.test.ts", spec: "@/frame/DesktopSidebar", refused: false },
  { file: "history/zz.ts", spec: "date-fns", refused: false },
];

describe("import direction", () => {
  it.each(cases)("$file importing $spec", async ({ file, spec, refused }) => {
    const [result] = await eslint.lintText(`import "${spec}";\n`, { filePath: path.join(webDir, file) });
    const messages = result.messages.filter((m) => m.ruleId === "layers/direction");
    expect(messages.length > 0).toBe(refused);
  });
});
