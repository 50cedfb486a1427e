import { describe, expect, it } from "vitest";
import type { Activity, ActivityGoal, TimeEntry } from "@/foundation/api/records";
import { periodRecords } from "./periodRecords";

const activity = (id: number, goal: Partial<ActivityGoal> | null): Activity =>
  ({ id, name: `A${id}`, trackable: true, goal: goal && { goalType: "minimum", targetMinutes: 60, periodType: "daily", ...goal } }) as Activity;

describe("period records", () => {
  const today = new Date("2026-11-18T12:00:00");
  const measured = new Date("2026-11-18T12:00:00").getTime();

  it.each([
    ["week", { periodType: "workday" }, 300],
    ["week", { periodType: "weekend" }, 120],
    ["month", { targetMinutes: 30 }, 900],
  ] as const)("%s view of %j shows a daily target of %s", (period, goal, target) => {
    const [record] = periodRecords([activity(1, goal)], period, { minutes: new Map(), measuredAtMs: measured }, null, today, 1);
    expect(record.goal).toMatchObject({ periodType: "daily", targetMinutes: target, customSchedule: null });
  });

  it("a goal that applies on no day of the period is dropped", () => {
    const goal = { periodType: "interval", customSchedule: { type: "interval", every: 3, from: "2027-01-01" } } as const;
    const [record] = periodRecords([activity(1, goal)], "month", { minutes: new Map(), measuredAtMs: measured }, null, today, 1);
    expect(record.goal).toBeNull();
  });

  it("the period's minutes less the running entry's live part as measured", () => {
    const entry = { activity_id: 1, start_time: new Date(measured - 600_000).toISOString() } as TimeEntry;
    const figures = { minutes: new Map([[1, 130], [2, 5.5]]), measuredAtMs: measured };
    const [one, two] = periodRecords([activity(1, null), activity(2, null)], "week", figures, entry, today, 1);
    expect(one.todayTrackedTime).toEqual({ hours: 2, minutes: 0, seconds: 0 });
    expect(two.todayTrackedTime).toEqual({ hours: 0, minutes: 5, seconds: 30 });
  });
});
