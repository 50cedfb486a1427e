// The floating panel's geometry and records: where it opens, how tall its panes are, which way they
// grow, its rescue onto a monitor, the one queue of window changes, the clock modes and the last session.
import { beforeEach, describe, expect, it } from "vitest";
import {
  clockModeTitle,
  formatClock,
  growth,
  isVisibleOn,
  nextClockMode,
  openingPosition,
  panelHeight,
  panelKeys,
  panelView,
  panelWidth,
  parseLastSession,
  readClockMode,
  rescuedPosition,
  rowsHeight,
  savePanelWidth,
  serialRunner,
  validClockMode,
  type PanelLayout,
} from "./index";

const LINUX = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)";
const MAC = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko)";

beforeEach(() => localStorage.clear());

describe("panel width", () => {
  it.each([
    // stored, available screen width, window width
    [null, 1920, 348],
    ["2000", 1280, 1232 + 28],
    ["100", 1920, 348],
    ["not a number", 1920, 348],
    ["500.5", 1920, 528.5],
    ["900", undefined, 348],
  ])("stored %j on a screen %s wide: %s px", (stored, avail, expected) => {
    if (stored !== null) localStorage.setItem(panelKeys.width, stored);
    expect(panelWidth(avail, LINUX)).toBe(expected);
  });

  it("stores a width already clamped, 320 for a non-number", () => {
    savePanelWidth(5000, 1280);
    expect(localStorage.getItem(panelKeys.width)).toBe("1232");
    savePanelWidth(Number.NaN, 1280);
    expect(localStorage.getItem(panelKeys.width)).toBe("320");
  });

  it("has no inset on macOS", () => {
    expect(panelWidth(1920, MAC)).toBe(320);
    expect(rowsHeight(1, MAC)).toBe(44);
    expect(rowsHeight(0, LINUX)).toBe(72);
  });
});

describe("opening position", () => {
  const screen1080 = { availLeft: 0, availTop: 0, availWidth: 1920, availHeight: 1080, width: 1920, height: 1080 };
  it.each([
    ["the default on Linux", screen1080, null, false, { x: 1548, y: 64 }],
    ["a stored place far off the screen", screen1080, { x: 5000, y: 5000 }, false, { x: 1572, y: 1008 }],
    ["a stored place above and left of it", screen1080, { x: -300, y: -20 }, false, { x: 0, y: 0 }],
    ["a stored place that fits", screen1080, { x: 100, y: 700 }, false, { x: 100, y: 700 }],
    ["the default on a second monitor's area", { ...screen1080, availLeft: 1920, availTop: 30 }, null, false, { x: 3468, y: 94 }],
    ["the default on macOS, above the bottom", { ...screen1080, availHeight: 1050 }, null, true, { x: 1548, y: 966 }],
    ["an unknown screen", {}, null, false, { x: 1280 - 348 - 24, y: 64 }],
  ])("%s", (_, area, stored, mac, expected) => {
    expect(openingPosition(area, { width: 348, height: 72 }, stored, mac)).toEqual(expected);
  });
});

describe("rescue onto a monitor", () => {
  const left = { x: 0, y: 0, width: 1920, height: 1080 };
  const right = { x: 1920, y: 0, width: 1280, height: 1024 };
  const panel = (x: number, y: number) => ({ x, y, width: 348, height: 72 });
  it.each([
    ["well inside a monitor", panel(100, 100), [left, right], null],
    ["overlapping by exactly 96 x 24", panel(1920 - 96, 1080 - 24), [left], null],
    ["overlapping by 95 px wide", panel(1920 - 95, 100), [left], { x: 1920 - 348, y: 100 }],
    ["on a monitor that was unplugged, overlapping the other a little", panel(1900, 1050), [left], { x: 1572, y: 1008 }],
    ["overlapping none, nearest the right one's centre", panel(3600, 500), [left, right], { x: 3200 - 348, y: 500 }],
    ["overlapping none, nearest the left one's centre", panel(-900, -400), [left, right], { x: 0, y: 0 }],
    ["with no monitor at all", panel(9000, 9000), [], null],
  ])("%s", (_, win, monitors, expected) => {
    expect(rescuedPosition(win, monitors)).toEqual(expected);
    if (expected) expect(isVisibleOn({ ...win, ...expected }, monitors)).toBe(true);
  });

  it("prefers the larger overlap over the nearer centre", () => {
    // 200 x 10 px on the left monitor, 148 x 10 on the right one, whose centre is nearer.
    const win = { x: 1720, y: 1070, width: 348, height: 72 };
    const tallRight = { ...right, height: 1080 };
    expect(rescuedPosition(win, [left, tallRight])).toEqual({ x: 1572, y: 1008 });
  });
});

describe("pane heights", () => {
  it.each<[string, PanelLayout, number]>([
    ["rows with one other session", { pane: "rows", rows: 1 }, 88],
    ["rows of four running (main row, two others, the more line)", { pane: "rows", rows: 4 }, 176],
    ["switch", { pane: "switch" }, 380],
    ["describe with notes and tags", { pane: "describe", notes: true, tags: true }, 380],
    ["describe with notes only", { pane: "describe", notes: true, tags: false }, 260],
    ["describe with tags only", { pane: "describe", notes: false, tags: true }, 190],
    ["describe with tags only and the tag list open", { pane: "describe", notes: false, tags: true, listOpen: true }, 380],
    ["pomodoro timer", { pane: "pomodoro", view: "timer" }, 244],
    ["pomodoro sessions, unknown count", { pane: "pomodoro", view: "sessions", sessions: null }, 232],
    ["pomodoro sessions of 5", { pane: "pomodoro", view: "sessions", sessions: 5 }, 340],
    ["pomodoro sessions of 7 stop at the full height", { pane: "pomodoro", view: "sessions", sessions: 7 }, 380],
    ["pomodoro pick", { pane: "pomodoro", view: "pick" }, 380],
  ])("%s: %s px of content", (_, layout, content) => {
    expect(panelHeight(layout, LINUX)).toBe(content + 28);
    expect(panelHeight(layout, MAC)).toBe(content);
  });
});

describe("growth direction", () => {
  const area = { availTop: 0, availHeight: 1080 };
  it.each([
    ["a pane near the bottom grows up, keeping the bottom edge", 1000, 408, { direction: "up", y: 664 }],
    ["a pane near the top grows down in place", 40, 408, { direction: "down", y: 40 }],
    ["a pane that just fits grows down", 1080 - 408, 408, { direction: "down", y: 672 }],
    ["an upward growth never passes the top", 30, 1200, { direction: "up", y: 0 }],
  ])("%s", (_, y, height, expected) => {
    expect(growth(y, height, 72, area)).toEqual(expected);
  });
});

describe("pomodoro pane view", () => {
  it.each([
    // active, pending, running, requested -> view
    [true, true, 0, null, "pick"],
    [true, false, 3, "activities", "timer"],
    [false, false, 0, "activities", "pick"],
    [false, false, 1, "activities", "timer"],
    [false, false, 2, "sessions", "sessions"],
    [false, false, 1, "sessions", "timer"],
    [false, false, 0, null, "timer"],
  ] as const)("active %s, pending %s, %s running, asked %s: %s", (active, pending, running, requested, view) => {
    expect(panelView(active, pending, running, requested)).toBe(view);
  });
});

describe("the serial runner", () => {
  it("runs each task after the previous one settled, past failures, answering each its own result", async () => {
    const run = serialRunner();
    const log: string[] = [];
    let release!: () => void;
    const first = run(
      () =>
        new Promise<string>((resolve) => {
          log.push("first starts");
          release = () => {
            log.push("first ends");
            resolve("one");
          };
        }),
    );
    const second = run(async () => {
      log.push("second runs");
      throw new Error("refused");
    });
    const third = run(() => {
      log.push("third runs");
      return 3;
    });
    await Promise.resolve();
    expect(log).toEqual(["first starts"]);
    release();
    await expect(first).resolves.toBe("one");
    await expect(second).rejects.toThrow("refused");
    await expect(third).resolves.toBe(3);
    expect(log).toEqual(["first starts", "first ends", "second runs", "third runs"]);
  });
});

describe("clock modes", () => {
  it.each([
    ["session", true, "day"],
    ["session", false, "day"],
    ["day", true, "left"],
    ["day", false, "session"],
    ["left", true, "session"],
  ] as const)("after %s (goal %s) comes %s", (mode, goal, next) => {
    expect(nextClockMode(mode, goal)).toBe(next);
  });

  it("titles a mode with the next one, and drops a time left without a goal", () => {
    expect(clockModeTitle("session", true)).toBe("This session - click for this activity today");
    expect(clockModeTitle("day", true)).toBe("This activity today - click for time left to today's goal");
    expect(clockModeTitle("day", false)).toBe("This activity today - click for this session");
    expect(validClockMode("left", false)).toBe("session");
    expect(validClockMode("left", true)).toBe("left");
  });

  it.each([
    [null, "session"],
    ["day", "day"],
    ["left", "left"],
    ["Day", "session"],
  ])("reads a stored %j as %s", (stored, mode) => {
    if (stored !== null) localStorage.setItem(panelKeys.clock, stored);
    expect(readClockMode(panelKeys.clock)).toBe(mode);
  });

  it.each([
    [0, "00:00:00"],
    [59.9, "00:00:59"],
    [3725, "01:02:05"],
    [-4, "00:00:00"],
    [360000, "100:00:00"],
  ])("formats %s s as %s", (seconds, text) => {
    expect(formatClock(seconds)).toBe(text);
  });
});

describe("last session", () => {
  const base = { activityId: 7, name: "Reading", icon: "📖", color: "#ff0000", seconds: 65, hasNote: true, hasTags: false };
  it.each([
    ["a sound record", JSON.stringify(base), base],
    ["negative seconds", JSON.stringify({ ...base, seconds: -4.6 }), { ...base, seconds: 0 }],
    ["fractional seconds", JSON.stringify({ ...base, seconds: 12.5 }), { ...base, seconds: 13 }],
    ["no icon or colour", JSON.stringify({ ...base, icon: 5, color: null }), { ...base, icon: null, color: "#6b7280" }],
    ["flags that are not exactly true", JSON.stringify({ ...base, hasNote: "yes", hasTags: 1 }), { ...base, hasNote: false, hasTags: false }],
    ["infinite seconds", JSON.stringify({ ...base, seconds: "NaN" }), { ...base, seconds: 0 }],
    ["an id that is no number", JSON.stringify({ ...base, activityId: "7" }), null],
    ["a name that is no text", JSON.stringify({ ...base, name: null }), null],
    ["broken JSON", "{", null],
    ["nothing", null, null],
  ])("%s", (_, raw, expected) => {
    expect(parseLastSession(raw)).toEqual(expected);
  });
});
