import { describe, expect, it } from "vitest";
import type { ActivityGoal } from "@/foundation/api/records";
import {
  clockText,
  compactDuration,
  goalMinutesText,
  goalProgress,
  goalRemainingShort,
  goalRemainingText,
  goalTargetForDay,
  goalTargetForPeriod,
} from "./goals";

const day = (text: string) => new Date(`${text}T12:00:00`);
const goal = (g: Partial<ActivityGoal>): ActivityGoal => ({ goalType: "minimum", targetMinutes: 60, periodType: "daily", ...g });

describe("goal target of a day", () => {
  const weekly = goal({
    periodType: "weekly",
    customSchedule: { type: "weekly", schedule: { monday: 30, saturday: 90 } },
  });
  const monthly = goal({ periodType: "monthly", customSchedule: { type: "monthly", schedule: { "31": 60, "5": 20 } } });
  const monthlyLast = goal({ periodType: "monthly", customSchedule: { type: "monthly", schedule: { "31": 60, last: 15 } } });
  const interval = (every: number) =>
    goal({ periodType: "interval", customSchedule: { type: "interval", every, from: "2026-12-01" } });

  it.each([
    ["daily", goal({}), "2026-12-20", 60],
    ["paused", goal({ paused: true }), "2026-12-20", null],
    ["workday on Monday", goal({ periodType: "workday" }), "2026-12-21", 60],
    ["workday on Sunday", goal({ periodType: "workday" }), "2026-12-20", null],
    ["weekend on Saturday", goal({ periodType: "weekend" }), "2026-12-19", 60],
    ["weekend on Friday", goal({ periodType: "weekend" }), "2026-12-18", null],
    ["weekly on Monday", weekly, "2026-12-21", 30],
    ["weekly on Sunday without minutes", weekly, "2026-12-20", 0],
    ["weekly without a schedule", goal({ periodType: "weekly" }), "2026-12-20", null],
    ["monthly on 30 April takes the 31st", monthly, "2026-04-30", 60],
    ["monthly on 31 March", monthly, "2026-03-31", 60],
    ["monthly on 29 April", monthly, "2026-04-29", 0],
    ["monthly on the 5th", monthly, "2026-04-05", 20],
    ["monthly last wins on a short month's end", monthlyLast, "2026-04-30", 15],
    ["interval on its first day", interval(3), "2026-12-01", 60],
    ["interval three days on", interval(3), "2026-12-04", 60],
    ["interval between", interval(3), "2026-12-05", null],
    ["interval before its start", interval(3), "2026-11-28", null],
    ["interval every 1 never applies", interval(1), "2026-12-01", null],
    ["interval every 31 never applies", interval(31), "2026-12-01", null],
    ["interval with a broken date", goal({ periodType: "interval", customSchedule: { type: "interval", every: 3, from: "1.12.2026" } }), "2026-12-01", null],
  ])("%s", (_name, g, date, expected) => {
    expect(goalTargetForDay(g, day(date))).toBe(expected);
  });

  it("is null without a goal", () => expect(goalTargetForDay(null)).toBeNull());
});

describe("goal target of a period", () => {
  it.each([
    ["workday week", goal({ periodType: "workday" }), "week", 300],
    ["weekend week", goal({ periodType: "weekend" }), "week", 120],
    ["daily over a 30-day month", goal({ targetMinutes: 30 }), "month", 900],
    ["daily over a year", goal({ targetMinutes: 1 }), "year", 365],
  ] as const)("%s", (_n, g, period, expected) => {
    expect(goalTargetForPeriod(g, period, day("2026-11-18"), 1)).toBe(expected);
  });

  it("is null when no day has a target", () => {
    const g = goal({ periodType: "interval", customSchedule: { type: "interval", every: 3, from: "2027-06-01" } });
    expect(goalTargetForPeriod(g, "month", day("2026-11-18"), 1)).toBeNull();
  });
});

describe("goal progress and time left", () => {
  // minutes, target, type, status, fill, text, short
  it.each([
    [42, 60, "minimum", "warning", 70, "18m left", "\u221218m"],
    [41.5, 60, "minimum", "danger", (41.5 / 60) * 100, "19m left", "\u221219m"],
    [60, 60, "minimum", "success", 100, null, null],
    [90, 60, "minimum", "success", 100, null, null],
    [60.5, 60, "maximum", "danger", 100, "1m over", "+1m"],
    [59.5, 60, "maximum", "success", (59.5 / 60) * 100, "0m left", "\u22120m"],
    [30.5, 60, "maximum", "success", (30.5 / 60) * 100, "29m left", "\u221229m"],
    [30.5, 60, "minimum", "danger", (30.5 / 60) * 100, "30m left", "\u221230m"],
    [55, 60, "exact", "success", (55 / 60) * 100, null, null],
    [45, 60, "exact", "warning", 75, "15m short", "\u221215m"],
    // on the 10 % edge: exactly met, not pushed over by rounding (110.00000000000001 %)
    [66, 60, "exact", "success", 100, null, null],
    [54, 60, "exact", "success", 90, null, null],
    [78, 60, "exact", "warning", 100, "18m over", "+18m"],
    [79, 60, "exact", "danger", 100, "19m over", "+19m"],
    [20, 60, "exact", "danger", (20 / 60) * 100, "40m short", "\u221240m"],
  ] as const)("%s min of %s %s", (m, t, type, status, fill, text, short) => {
    const p = goalProgress(m, t, type);
    expect(p.status).toBe(status);
    expect(p.fillPercent).toBeCloseTo(fill, 10);
    expect(p.applies).toBe(true);
    expect(goalRemainingText(m, t, type)).toBe(text);
    expect(goalRemainingShort(m, t, type)).toBe(short);
  });

  it.each([
    [10, "minimum", "success"],
    [10, "maximum", "danger"],
    [10, "exact", "danger"],
    [0, "maximum", "success"],
  ] as const)("a target of 0 with %s min, %s: %s", (m, type, status) => {
    const p = goalProgress(m, 0, type);
    expect([p.status, p.applies, p.fillPercent]).toEqual([status, true, m > 0 ? 100 : 0]);
    expect(goalRemainingText(m, 0, type)).toBeNull();
  });

  it("without a target nothing applies and no text is given", () => {
    expect(goalProgress(30, null, "minimum")).toMatchObject({ applies: false, fillPercent: 0, status: "success" });
    expect(goalRemainingText(30, null, "maximum")).toBeNull();
    expect(goalProgress(30, 60, "sometimes").applies).toBe(false);
  });

  it("keeps the uncapped progress", () => {
    expect(goalProgress(45, 30, "maximum")).toMatchObject({ fillPercent: 100, progressPercent: 150, status: "danger" });
  });
});

describe("texts", () => {
  it.each([
    [0, "0:00"],
    [-5, "0:00"],
    [59, "0:59"],
    [3599, "59:59"],
    [3600, "1:00:00"],
    [37230.7, "10:20:30"],
  ])("clock %s → %s", (s, text) => expect(clockText(s)).toBe(text));

  it.each([
    [0, "0s"],
    [59.9, "59s"],
    [60, "1m"],
    [3599, "59m"],
    [7300, "2h"],
  ])("compact %s → %s", (s, text) => expect(compactDuration(s)).toBe(text));

  it.each([
    [45, "45m"],
    [120, "2h"],
    [90, "1h 30m"],
    [0, "0m"],
  ])("goal minutes %s → %s", (m, text) => expect(goalMinutesText(m)).toBe(text));
});
