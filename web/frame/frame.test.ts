import { describe, expect, it } from "vitest";
import { sameZone, zoneLabel } from "./timezone";
import { SIDEBAR_ENTRIES, isEntryActive } from "./DesktopSidebar";
import { rootRedirect } from "./RootRedirect";

const winter = new Date("2026-01-15T12:00:00Z");

describe("time-zone comparison", () => {
  it.each([
    ["Etc/UTC", "UTC", true],
    ["GMT", "Etc/GMT0", true],
    ["Europe/London", "Europe/Lisbon", true],
    ["Europe/Berlin", "Europe/Paris", true],
    ["Europe/Berlin", "America/New_York", false],
    ["Asia/Kolkata", "Asia/Kathmandu", false],
  ])("%s vs %s -> %s", (a, b, equal) => {
    expect(sameZone(a, b, winter)).toBe(equal);
  });

  it("shows a zone as its last name part with its offset", () => {
    expect(zoneLabel("America/New_York", "en-US", winter)).toBe("New York (GMT-5)");
    expect(zoneLabel("America/Argentina/Buenos_Aires", "en-US", winter)).toBe("Buenos Aires (GMT-3)");
  });
});

describe("sidebar and root route", () => {
  it("marks the entry whose prefixes the path starts with", () => {
    const active = (path: string) => SIDEBAR_ENTRIES.filter((e) => isEntryActive(e, path)).map((e) => e.label);
    expect(active("/track")).toEqual(["Track"]);
    expect(active("/weekly")).toEqual(["Statistics"]);
    expect(active("/statistics/details")).toEqual(["Statistics"]);
    expect(active("/settings/tags")).toEqual(["Settings"]);
    expect(active("/signin")).toEqual([]);
    expect(SIDEBAR_ENTRIES.filter((e) => e.needsService).map((e) => e.route)).toEqual(["/history", "/statistics"]);
  });

  it("leads a signed-in user to /track and a signed-out one to /signin", () => {
    expect(rootRedirect(true)).toBe("/track");
    expect(rootRedirect(false)).toBe("/signin");
  });
});
