import { describe, expect, it } from "vitest";
import {
  compareVersions,
  dayMs,
  isOlderVersion,
  nudgeDue,
  nudgePauseMs,
  parseNudgeRecord,
  policyFromAnswer,
  releaseFromAnswer,
  shownNudgeRecord,
  standingOf,
} from "./versions";

describe("compareVersions", () => {
  it.each([
    ["2.17.0", "2.17", 0],
    ["2.17.0", "2.17.0.0", 0],
    ["2.17.0", "2.18", 1],
    ["2.18", "2.17.9", -1],
    ["2.9.0", "2.10.0", 1],
    ["2.17.0", "3", 1],
    ["10.0.0", "9.99.99", -1],
    ["2.17.0", "2.17.0a", null],
    ["2.17.0", "v2.17.0", null],
    ["2..1", "2.1", null],
    ["", "2.1", null],
    ["2.17.0", "2.17.", null],
    [" 2.17.0", "2.17.0", null],
    ["99999999999999999999.0", "99999999999999999999.1", 1],
  ])("%s against %s gives %s", (a, b, expected) => {
    const result = compareVersions(a, b);
    if (expected === null) expect(result).toBeNull();
    else expect(Math.sign(result!)).toBe(expected);
  });

  it("gives the difference of the first runs that differ", () => {
    expect(compareVersions("2.17.0", "2.20.0")).toBe(3);
    expect(isOlderVersion("2.17.0", "2.17.1")).toBe(true);
    expect(isOlderVersion("2.17.0", "nope")).toBe(false);
  });
});

describe("standing", () => {
  it.each([
    [{ recommended_version: "2.18.0", supported_version: "2.10.0" }, "outdated"],
    [{ recommended_version: "2.18.0", supported_version: "2.18.0" }, "unsupported"],
    [{ recommended_version: "2.17.0", supported_version: "2.0.0" }, "current"],
    [{ recommended_version: "2.17", supported_version: "bad" }, "current"],
    [{ recommended_version: "x", supported_version: "2.20" }, "unsupported"],
  ])("of 2.17.0 under %j is %s", (linux, standing) => {
    const policy = policyFromAnswer({ linux, windows: { recommended_version: "9.0", supported_version: "9.0" } }, "linux");
    expect(policy).not.toBeNull();
    expect(standingOf("2.17.0", policy!)).toBe(standing);
  });

  it.each([
    [{ linux: { recommended_version: "latest", supported_version: "" } }],
    [{ windows: { recommended_version: "3.0", supported_version: "3.0" } }],
    [{ linux: null }],
    [[]],
    ["2.18.0"],
    [null],
  ])("gives no result for %j", (answer) => {
    expect(policyFromAnswer(answer, "linux")).toBeNull();
  });

  it("is unknown when the program's own version is no version", () => {
    expect(standingOf("dev", { recommendedVersion: "2.0", supportedVersion: null })).toBe("unknown");
  });
});

describe("nudge pauses", () => {
  const now = Date.UTC(2025, 5, 1);

  it.each([
    [0, 0],
    [1, 5 * dayMs],
    [2, 3 * dayMs],
    [3, dayMs],
    [9, dayMs],
  ])("after %i showings the pause is %i ms", (shown, pause) => {
    expect(nudgePauseMs(shown)).toBe(pause);
    const record = { threshold: "2.18.0", shown, lastShownAt: now };
    expect(nudgeDue(record, "2.18.0", now + pause)).toBe(true);
    if (pause > 0) expect(nudgeDue(record, "2.18.0", now + pause - 1)).toBe(false);
  });

  it("is due at once without a record, for a new recommended version, and when the clock went back", () => {
    const record = { threshold: "2.18.0", shown: 2, lastShownAt: now };
    expect(nudgeDue(null, "2.18.0", now)).toBe(true);
    expect(nudgeDue(record, "2.19.0", now + 1)).toBe(true);
    expect(nudgeDue(record, "2.18.0", now - 1)).toBe(true);
    // a new threshold counts on from the stored number of showings
    expect(shownNudgeRecord(record, "2.19.0", now)).toEqual({ threshold: "2.19.0", shown: 3, lastShownAt: now });
    expect(shownNudgeRecord(null, "2.19.0", now)).toEqual({ threshold: "2.19.0", shown: 1, lastShownAt: now });
  });

  it.each([
    ['{"threshold":"2.18.0","shown":1,"lastShownAt":5}', true],
    ['{"threshold":"","shown":1,"lastShownAt":5}', false],
    ['{"threshold":"2.18.0","shown":"1","lastShownAt":5}', false],
    ['{"threshold":"2.18.0","shown":1}', false],
    ['{"threshold":"2.18.0","shown":1,"lastShownAt":null}', false],
    ["[1,2,3]", false],
    ["not json", false],
  ])("reads the stored record %s: %s", (raw, valid) => {
    expect(parseNudgeRecord(raw) !== null).toBe(valid);
  });
});

describe("desktop release", () => {
  it.each([
    [{ version: "2.18.0", download_url: "https://quenlo.live/download/linux" }, { latestVersion: "2.18.0", updateAvailable: true }],
    [{ version: "2.17.0", download_url: "HTTPS://quenlo.live/d" }, { latestVersion: "2.17.0", updateAvailable: false }],
    [{ version: "2.18.0", download_url: "http://quenlo.live/download/linux" }, null],
    [{ version: "2.18.0", download_url: "javascript:alert(1)" }, null],
    [{ version: "2.18.0", download_url: "//quenlo.live/d" }, null],
    [{ version: "", download_url: "https://quenlo.live/d" }, null],
    [{ version: 3, download_url: "https://quenlo.live/d" }, null],
  ])("from %j", (linux, expected) => {
    const release = releaseFromAnswer({ linux }, "linux", "2.17.0");
    if (expected === null) expect(release).toBeNull();
    else expect(release).toMatchObject(expected);
  });
});
