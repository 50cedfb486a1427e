import { describe, expect, it, vi } from "vitest";
import { localDateText } from "@/foundation/format";
import { at, entry } from "../testEntries";
import { belongsToDay, mayAccept, patchDayList } from "./dayData";
import { chooseDate, fromQuery, historyUrl, initialMode, parseUrlDate, stepPeriod, type HistoryMode } from "./navigation";

const d = (text: string) => new Date(`${text}T10:00:00`);
const key = (date: Date) => localDateText(date);
// "today" of these tables: Wednesday 10 January 2024, weeks from Monday
const now = d("2024-01-10");
const MONDAY = 1;

describe("mode and date from the URL", () => {
  it.each([
    ["week", null, "week"],
    [null, "week", "week"],
    ["quarter", "month", "month"],
    ["quarter", "bogus", "day"],
    [null, null, "day"],
  ])("URL mode %s, stored %s: %s", (url, stored, mode) => expect(initialMode(url, stored)).toBe(mode));

  it("reads ISO dates and refuses others", () => {
    expect(key(parseUrlDate("2023-05-06")!)).toBe("2023-05-06");
    expect(parseUrlDate("2023-13-40")).toBeNull();
    expect(parseUrlDate("yesterday")).toBeNull();
    expect(parseUrlDate(null)).toBeNull();
  });

  it.each<[HistoryMode, string, string]>([
    ["day", "2024-01-10", "/history"],
    ["day", "2024-01-09", "/history?date=2024-01-09"],
    ["week", "2024-01-14", "/history?mode=week"],
    ["week", "2024-01-07", "/history?mode=week&date=2024-01-07"],
    ["month", "2024-01-31", "/history?mode=month"],
    ["month", "2023-12-31", "/history?mode=month&date=2023-12-31"],
    ["year", "2024-12-31", "/history?mode=year"],
    ["year", "2021-03-04", "/history?mode=year&date=2021-03-04"],
  ])("the URL of %s at %s is %s", (mode, date, url) => expect(historyUrl(mode, d(date), now, MONDAY)).toBe(url));
});

describe("moving between periods", () => {
  it.each<[HistoryMode, "previous" | "next" | "present", string, string, boolean, string]>([
    ["day", "previous", "2024-01-10", "2024-01-09", false, "/history?date=2024-01-09"],
    ["day", "next", "2024-01-09", "2024-01-10", true, "/history"],
    ["day", "next", "2024-01-05", "2024-01-06", false, "/history?date=2024-01-06"],
    ["day", "present", "2023-06-01", "2024-01-10", true, "/history"],
    ["week", "previous", "2024-01-10", "2024-01-03", false, "/history?mode=week&date=2024-01-03"],
    ["week", "next", "2024-01-03", "2024-01-10", true, "/history?mode=week"],
    ["month", "previous", "2024-03-31", "2024-02-29", false, "/history?mode=month&date=2024-02-29"],
    ["month", "next", "2023-12-31", "2024-01-31", true, "/history?mode=month"],
    ["year", "previous", "2024-01-10", "2023-01-10", false, "/history?mode=year&date=2023-01-10"],
    ["year", "present", "2020-01-10", "2024-01-10", true, "/history?mode=year"],
  ])("%s %s from %s: %s, following today %s, %s", (mode, dir, from, to, follow, url) => {
    const step = stepPeriod(mode, d(from), dir, now, MONDAY);
    expect([key(step.date), step.followToday, step.url]).toEqual([to, follow, url]);
  });

  it("a chosen date follows today only in the present period", () => {
    expect(chooseDate("week", d("2024-01-08"), now, MONDAY)).toMatchObject({ followToday: true, url: "/history?mode=week" });
    expect(chooseDate("week", d("2024-01-07"), now, MONDAY)).toMatchObject({ followToday: false });
    expect(chooseDate("week", d("2024-01-07"), now, 0)).toMatchObject({ followToday: true });
  });

  it("back and forward: the URL's mode (not in full screen) and date, or today without a date", () => {
    expect(fromQuery({ mode: "month", date: "2024-01-02" }, d("2024-01-09"), now, false)).toMatchObject({ mode: "month" });
    expect(key(fromQuery({ mode: null, date: "2024-01-02" }, d("2024-01-09"), now, false).date!)).toBe("2024-01-02");
    expect(fromQuery({ mode: "week", date: "2024-01-09" }, d("2024-01-09"), now, true)).toEqual({ mode: null, date: null });
    expect(fromQuery({ mode: null, date: null }, d("2024-01-09"), now, false).date).toBe(now);
    expect(fromQuery({ mode: null, date: null }, now, now, false).date).toBeNull();
  });
});

describe("day list patches", () => {
  const DAY = "2024-01-10";
  const e1 = entry(at("09:00"), at("10:00"), { id: 1 });
  const e2 = entry(at("11:00"), at("12:00"), { id: 2 });
  const list = [e2, e1];
  const c = { key: DAY, now: at("18:00") };
  const ids = (l: { id: number }[]) => l.map((e) => e.id);
  const moved = (e: typeof e1, start: string, end: string, day = DAY) => ({
    ...e,
    start_time: new Date(at(start, day)).toISOString(),
    end_time: new Date(at(end, day)).toISOString(),
  });

  it.each([
    ["a start of today appears, merged ids go", { type: "tracking_started", entry: entry(at("13:00"), null, { id: 3 }), merged_entry_ids: [1] }, [3, 2]],
    ["a start on another day does not appear", { type: "tracking_started", entry: entry(at("13:00", "2024-01-11"), null, { id: 3 }), merged_entry_ids: [] }, [2, 1]],
    ["a deletion removes the entry", { type: "entry_deleted", entry_id: 2 }, [1]],
    ["an entry moved to another day leaves; an adjacent one still here moves in place",
      { type: "entry_updated", entry: moved(e2, "11:00", "12:00", "2024-01-11"), adjacent_entries: [moved(e1, "08:00", "11:00")], merged_entry_ids: [], removed_entry_ids: [] },
      [1]],
    ["an adjusted pair is upserted and removed ids go",
      { type: "entries_adjusted", entry: moved(e1, "09:00", "11:00"), adjacent_entry: moved(e2, "11:00", "12:00"), removed_entry_ids: [] },
      [2, 1]],
    ["a split replaces its entry by both parts",
      { type: "entry_split", first_entry: moved(e2, "11:00", "11:30"), second_entry: { ...moved(e2, "11:30", "12:00"), id: 5 }, merged_entry_ids: [] },
      [5, 2, 1]],
    ["a split made on another day (in another window) does not land on this one",
      { type: "entry_split", first_entry: { ...moved(e2, "11:00", "11:30", "2024-01-11"), id: 7 }, second_entry: { ...moved(e2, "11:30", "12:00", "2024-01-11"), id: 8 }, merged_entry_ids: [] },
      [2, 1]],
    ["entries updated are placed by day", { type: "entries_updated", entries: [moved(e1, "23:00", "23:30", "2024-01-09")] }, [2]],
    ["an entry ending exactly at midnight does not belong to the day after", { type: "entries_updated", entries: [moved(e1, "23:00", "00:00+1", "2024-01-09")] }, [2]],
    ["a created entry leaves the day alone", { type: "entry_created", entry: entry(at("13:00"), at("14:00"), { id: 9 }) }, [2, 1]],
  ])("%s", (_what, message, expected) => {
    expect(ids(patchDayList(list, message, c))).toEqual(expected);
  });

  it("a split still waiting for its answer loses its temporary copies", () => {
    const temp = entry(at("11:30"), at("12:00"), { id: -4 });
    const split = { type: "entry_split", first_entry: moved(e2, "11:00", "11:30"), second_entry: { ...moved(e2, "11:30", "12:00"), id: 5 } };
    expect(ids(patchDayList([temp, ...list], split, { ...c, pendingSplitIds: [-4] }))).toEqual([5, 2, 1]);
  });

  it("belongs: starts before the next midnight and ends (running: now) after the day's start", () => {
    expect(belongsToDay(entry(at("23:00", "2024-01-09"), at("00:00")), DAY, c.now)).toBe(false);
    expect(belongsToDay(entry(at("23:00", "2024-01-09"), at("00:00:01")), DAY, c.now)).toBe(true);
    expect(belongsToDay(entry(at("23:00", "2024-01-09"), null), DAY, c.now)).toBe(true);
    expect(belongsToDay(entry(at("00:00+1"), at("01:00+1")), DAY, c.now)).toBe(false);
  });

  it("a list requested before the latest day-changing message is refused", () => {
    expect(mayAccept(1000, 999)).toBe(true);
    expect(mayAccept(1000, 1000)).toBe(true);
    expect(mayAccept(999, 1000)).toBe(false);
    expect(mayAccept(null, 0)).toBe(false);
  });
});

describe("period sections", () => {
  const nav = { openDay: () => {}, openWeek: () => {}, openMonth: () => {} };
  it("a week's days, a month's weeks cut at the first weekday, a year's months up to the present one", async () => {
    vi.spyOn(navigator, "language", "get").mockReturnValue("en-GB"); // weeks from Monday
    const { periodSections } = await import("../lists/PeriodSections");
    const week = periodSections("week", d("2024-01-10"), now, nav);
    expect(week.map((s) => localDateText(s.date))).toEqual(["2024-01-08", "2024-01-09", "2024-01-10", "2024-01-11", "2024-01-12", "2024-01-13", "2024-01-14"]);
    expect(week.filter((s) => s.current)).toHaveLength(1);
    // May 2024 begins on a Wednesday: with weeks from Monday its first week has 5 days
    const month = periodSections("month", d("2024-05-20"), now, nav);
    expect(month.map((s) => localDateText(s.date))).toEqual(["2024-05-01", "2024-05-06", "2024-05-13", "2024-05-20", "2024-05-27"]);
    expect(periodSections("year", d("2024-01-10"), d("2024-04-15"), nav)).toHaveLength(4);
    expect(periodSections("year", d("2023-01-10"), d("2024-04-15"), nav)).toHaveLength(12);
  });
});
