// Build settings for the web build. Read at build time only (next.config.ts, vitest.config.ts);
// the browser sees the merged result through process.env.QUENLO_SETTINGS.
import { readFileSync } from "node:fs";
import path from "node:path";

export function loadBuildSettings(webDir: string): Record<string, unknown> {
  const file = path.resolve(webDir, "..", "context", "settings.json");
  const all = JSON.parse(readFileSync(file, "utf8")) as {
    common: Record<string, unknown>;
    profiles: Record<string, Record<string, unknown>>;
  };
  const profile = process.env.QUENLO_PROFILE || "local";
  const chosen = all.profiles[profile];
  if (!chosen) {
    throw new Error(`Unknown build profile "${profile}" in ${file}`);
  }
  return { ...all.common, ...chosen, profile };
}
