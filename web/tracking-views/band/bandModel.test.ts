// The tracking band's rules: where it shows, its rows, and the clock modes of a row.
import { describe, expect, it } from "vitest";
import type { TimeEntry } from "@/foundation/api/records";
import { bandRows, bandShownOnPath, bandVisible, nextBandMode, shownBandMode } from "./bandModel";

describe("band visibility", () => {
  it.each([
    ["/track", true],
    ["/history", true],
    ["/settings/desktop", true],
    ["/floating-panel", false],
    ["/oauth/authorize", false],
    ["/onboarding", false],
    ["/onboarding/step-2", false],
    ["/watch", false],
    ["/watch/pair", false],
  ])("on %s: %s", (path, shown) => {
    expect(bandShownOnPath(path)).toBe(shown);
    expect(bandVisible({ settled: true, signedIn: true, enabled: true, path, fullscreen: false })).toBe(shown);
  });

  it.each([
    [{ settled: false }, false],
    [{ signedIn: false }, false],
    [{ enabled: false }, false],
    [{ fullscreen: true }, false],
    [{}, true],
  ])("on /track with %j: %s", (change, visible) => {
    expect(bandVisible({ settled: true, signedIn: true, enabled: true, path: "/track", fullscreen: false, ...change })).toBe(visible);
  });
});

describe("band rows", () => {
  const entries = (n: number) => Array.from({ length: n }, (_, i) => ({ id: i + 1, activity_id: i + 1 }) as TimeEntry);
  it.each([
    [0, 0, 0, 1],
    [1, 1, 0, 1],
    [3, 3, 0, 3],
    [4, 3, 1, 4],
    [5, 3, 2, 4],
  ])("%s running: %s rows, %s more, %s drawn", (running, shown, more, rows) => {
    const r = bandRows(entries(running));
    expect([r.shown.length, r.more, r.rows]).toEqual([shown, more, rows]);
  });
});

describe("a row's clock", () => {
  it.each([
    // own, band default, left offered -> shown
    [undefined, "day", false, "day"],
    ["session", "day", false, "session"],
    [undefined, "left", false, "session"],
    [undefined, "left", true, "left"],
  ] as const)("own %s, default %s, left offered %s: shows %s", (own, fallback, left, shown) => {
    expect(shownBandMode(own, fallback, left)).toBe(shown);
  });

  it.each([
    ["session", false, "day"],
    ["day", false, "session"],
    ["day", true, "left"],
    ["left", true, "session"],
    ["left", false, "day"],
  ] as const)("after %s (left offered %s) comes %s", (mode, left, next) => {
    expect(nextBandMode(mode, left)).toBe(next);
  });
});
