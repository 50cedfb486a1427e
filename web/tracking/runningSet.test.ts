import { describe, expect, it } from "vitest";
import {
  applyEntryChange,
  contradictsLocalChange,
  normaliseRunning,
  removeRunning,
  runningEntryKey,
  temporaryEntryId,
  upsertRunning,
} from "./runningSet";
import { elapsedSeconds, latestShownTime, laterOf } from "./liveTime";
import { entry, emptyRunning, ids, T0 } from "./testSupport";

const state = (...entries: ReturnType<typeof entry>[]) => normaliseRunning(emptyRunning(), entries);

describe("running-set rules", () => {
  it.each([
    {
      name: "newest first, ties by id descending",
      entries: [entry(1, 10, 0), entry(3, 11, 5), entry(2, 12, 5)],
      expected: [3, 2, 1],
    },
    { name: "ended entries and holes are dropped", entries: [entry(1, 10, 0, { end_time: "x" }), null, entry(2, 11, 1)], expected: [2] },
    { name: "one entry per activity: the newest", entries: [entry(1, 10, 0), entry(2, 10, 9)], expected: [2] },
    {
      name: "the service's entry beats a newer temporary copy",
      entries: [entry(-10, 10, 9), entry(7, 10, 3)],
      expected: [7],
    },
    { name: "unreadable start sorts last", entries: [entry(1, 10, 0, { start_time: "garbage" }), entry(2, 11, 0)], expected: [2, 1] },
  ])("normaliseRunning: $name", ({ entries, expected }) => {
    const next = normaliseRunning(emptyRunning(), entries);
    expect(ids(next.runningEntries)).toEqual(expected);
    expect(next.currentEntry?.id ?? null).toBe(expected[0] ?? null);
  });

  it.each([
    { name: "alone replaces everything", alone: true, add: entry(5, 12, 20), expected: [5] },
    { name: "beside keeps the others", alone: false, add: entry(5, 12, 20), expected: [5, 2, 1] },
    { name: "beside replaces the same activity", alone: false, add: entry(5, 10, 20), expected: [5, 2] },
    { name: "beside replaces the same id", alone: false, add: entry(2, 13, 20), expected: [2, 1] },
    { name: "an ended entry changes nothing", alone: false, add: entry(5, 12, 20, { end_time: "x" }), expected: [2, 1] },
  ])("upsertRunning: $name", ({ alone, add, expected }) => {
    const before = state(entry(1, 10, 0), entry(2, 11, 10));
    expect(ids(upsertRunning(before, add, alone).runningEntries)).toEqual(expected);
  });

  it("removeRunning by id, by activity, or both", () => {
    const before = state(entry(1, 10, 0), entry(2, 11, 10), entry(3, 12, 20));
    expect(ids(removeRunning(before, { id: 2 }).runningEntries)).toEqual([3, 1]);
    expect(ids(removeRunning(before, { activityId: 12 }).runningEntries)).toEqual([2, 1]);
    expect(ids(removeRunning(before, { id: 1, activityId: 12 }).runningEntries)).toEqual([2]);
    expect(removeRunning(state(), { activityId: null }).currentEntry).toBeNull();
  });

  it("applyEntryChange keeps the very same state when the change does not touch the running set", () => {
    const before = state(entry(1, 10, 0), entry(2, 11, 10));
    expect(applyEntryChange(before, entry(9, 30, 0, { end_time: "y" }), [44])).toBe(before);
    expect(applyEntryChange(before, null, null)).toBe(before);
    // an edit that ends a running entry removes it
    expect(ids(applyEntryChange(before, entry(2, 11, 10, { end_time: "y" })).runningEntries)).toEqual([1]);
    // a running entry merged away is removed; an open entry of a running activity replaces it
    expect(ids(applyEntryChange(before, entry(5, 10, 2), [1]).runningEntries)).toEqual([2, 5]);
    expect(ids(applyEntryChange(before, null, [2]).runningEntries)).toEqual([1]);
  });

  it("keys and temporary ids", () => {
    expect(runningEntryKey(entry(4, 9, 0))).toBe("entry-4");
    expect(runningEntryKey(entry(-9, 9, 0))).toBe("activity-9");
    expect(temporaryEntryId(9)).toBe(-9);
    expect(temporaryEntryId(0)).toBe(-1);
  });
});

describe("echo guard", () => {
  const stoppedA = { activityId: 10, running: false, at: T0 };
  const startedA = { activityId: 10, running: true, at: T0 };
  it.each([
    { name: "stale: still lists a stopped activity 2 s later", change: stoppedA, answer: [entry(1, 10, 0)], now: T0 + 2000, stale: true },
    { name: "applied after 5 s", change: stoppedA, answer: [entry(1, 10, 0)], now: T0 + 5000, stale: false },
    { name: "agrees with the stop", change: stoppedA, answer: [], now: T0 + 100, stale: false },
    { name: "an inactive entry does not count as running", change: stoppedA, answer: [entry(1, 10, 0, { is_active: false })], now: T0 + 100, stale: false },
    { name: "null answer contradicts a start", change: startedA, answer: null, now: T0 + 100, stale: true },
    { name: "single entry of the started activity", change: startedA, answer: entry(1, 10, 0), now: T0 + 100, stale: false },
    { name: "no local change", change: null, answer: [], now: T0, stale: false },
    { name: "no activity in the change", change: { activityId: null, running: false, at: T0 }, answer: [entry(1, 10, 0)], now: T0, stale: false },
  ])("$name", ({ change, answer, now, stale }) => {
    expect(contradictsLocalChange(change, answer, now)).toBe(stale);
  });
});

describe("live time", () => {
  it("counts a start ahead of the local clock from when it was first seen", () => {
    const now = T0;
    expect(elapsedSeconds(now + 3000, now, { firstSeen: now - 10000 })).toBe(10);
    expect(elapsedSeconds("not a date", now)).toBe(0);
    expect(elapsedSeconds(now - 5000, now, { dayStart: now - 2000 })).toBe(2);
    expect(elapsedSeconds(now + 3000, now)).toBe(0);
    expect(latestShownTime([{ start: now - 1500 }], now)).toBe(now);
    expect(latestShownTime([{ start: now + 3000, firstSeen: now - 10000 }], now)).toBe(now + 13000);
    expect(laterOf(5, 7)).toBe(7);
    expect(laterOf(5, Number.NaN)).toBe(5);
  });
});
