import { describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import path from "node:path";
import { parseSettings, settings } from "./settings";

describe("build settings", () => {
  const file = JSON.parse(readFileSync(path.resolve(__dirname, "../../context/settings.json"), "utf8"));

  it("merges the chosen profile over common", () => {
    const profile = process.env.QUENLO_PROFILE || "local";
    expect(settings.profile).toBe(profile);
    expect(settings.apiBase).toBe(file.profiles[profile].apiBase);
    expect(settings.webOrigin).toBe(file.profiles[profile].webOrigin);
    expect(settings.version).toBe(file.common.version);
    expect(settings.productName).toBe("Quenlo");
  });

  it("refuses to run without embedded settings", () => {
    expect(() => parseSettings(undefined)).toThrow(/QUENLO_SETTINGS/);
  });
});
