import { afterEach, describe, expect, it, vi } from "vitest";
import {
  checkOpen,
  checkRange,
  compactDuration,
  currentLocale,
  dateAt,
  defaultRange,
  durationText,
  firstDayOfWeek,
  formatLongDate,
  formatShortDateRange,
  formatTime,
  formatWeekdayDate,
  keepOriginalTime,
  localDateText,
  parseClock,
  problemText,
  shiftTime,
  zoneFromResolved,
} from "./format";

const originalTz = process.env.TZ;
afterEach(() => {
  process.env.TZ = originalTz;
});

describe("durations", () => {
  it.each([
    [3599, "1 h"],
    [5400, "1 h 30 min"],
    [7200, "2 h"],
    [2700, "45 min"],
    [20, "1 min"],
    [0, "1 min"],
  ])("durationText(%i) = %s", (s, text) => expect(durationText(s)).toBe(text));

  it.each([
    [90_061, "1d 1h"],
    [86_400, "1d"],
    [3600, "1h 0m"],
    [61, "1m 1s"],
    [120, "2m"],
    [59, "59s"],
  ])("compactDuration(%i) = %s", (s, text) => expect(compactDuration(s)).toBe(text));
});

describe("time zones and week start", () => {
  it.each([
    ["+05:30", "UTC"],
    ["-03:00", "Etc/GMT+3"],
    ["+05", "Etc/GMT-5"],
    ["+0000", "UTC"],
    ["+14", "Etc/GMT-14"],
    ["+15", "UTC"],
    ["-13", "UTC"],
    ["Europe/Paris", "Europe/Paris"],
    [undefined, "UTC"],
  ])("zone %s reads as %s", (resolved, zone) => expect(zoneFromResolved(resolved)).toBe(zone));

  it("under the C locale (WebKitGTK reports the language \"C\") formats in English and starts the week on Monday", () => {
    vi.spyOn(navigator, "language", "get").mockReturnValue("C");
    expect(currentLocale()).toBe("en");
    expect(() => formatLongDate(new Date("2025-03-30T13:05:00Z"))).not.toThrow();
    expect(firstDayOfWeek()).toBe(1);
  });

  it("takes the first day of the week from the locale, Monday when it gives none", () => {
    expect(firstDayOfWeek("en-US")).toBe(0);
    expect(firstDayOfWeek("de-DE")).toBe(1);
    expect(firstDayOfWeek("ar-EG")).toBe(6);
    // a web view without week information: neither the method nor the older getter gives any
    const proto = Intl.Locale.prototype as any;
    if (typeof proto.getWeekInfo === "function") vi.spyOn(proto, "getWeekInfo").mockReturnValue(undefined);
    if (Object.getOwnPropertyDescriptor(proto, "weekInfo")?.get) {
      vi.spyOn(proto, "weekInfo", "get").mockReturnValue(undefined);
    }
    expect(firstDayOfWeek("en-US")).toBe(1);
  });
});

describe("formatting in a locale and a time zone", () => {
  const moment = new Date("2025-03-30T13:05:00Z");
  it.each([
    ["Europe/Berlin", "en-US", /^3:05\sPM$/u, "March 30, 2025", "Sun, Mar 30"],
    ["Europe/Berlin", "de-DE", /^15:05$/, "30. März 2025", "So., 30. März"],
    ["America/New_York", "en-US", /^9:05\sAM$/u, "March 30, 2025", "Sun, Mar 30"],
    ["America/New_York", "de-DE", /^9:05$/, "30. März 2025", "So., 30. März"],
  ])("%s in %s", (tz, locale, time, long, weekday) => {
    process.env.TZ = tz;
    expect(formatTime(moment, locale)).toMatch(time);
    expect(formatLongDate(moment, locale)).toBe(long);
    expect(formatWeekdayDate(moment, locale)).toBe(weekday);
  });

  it("formats in English, weeks from Monday, under a language that is no language tag (WebKit's C locale)", () => {
    process.env.TZ = "UTC";
    expect(formatTime(moment, "C")).toMatch(/^1:05\sPM$/u);
    expect(formatShortDateRange(new Date("2025-03-03"), new Date("2025-03-09"), "C")).toMatch(/^Mar 3\s–\s9$/u);
    expect(firstDayOfWeek("C")).toBe(1);
  });

  it("uses the locale's range form", () => {
    process.env.TZ = "UTC";
    expect(formatShortDateRange(new Date("2025-03-03"), new Date("2025-03-09"), "en-US")).toMatch(/^Mar 3\s–\s9$/u);
  });

  it.each([
    // the day the clocks go forward has 23 hours
    ["Europe/Berlin", "2025-03-30", "01:30", "04:30", 7200],
    ["America/New_York", "2025-03-09", "01:30", "03:30", 3600],
  ])("counts the real length of a range across the %s change", (tz, day, from, to, seconds) => {
    process.env.TZ = tz;
    const form = { startDate: day, endDate: day, startTime: from, endTime: to };
    const result = checkRange(form, new Date("2030-01-01T00:00:00Z"));
    expect(result.problem).toBeNull();
    expect(result.durationSeconds).toBe(seconds);
    expect(localDateText(dateAt(day, to))).toBe(day);
  });
});

describe("entry form rules", () => {
  const now = new Date(2025, 4, 10, 12, 0, 0);
  const form = (startTime: string, endTime: string | null, endDate = "2025-05-10") => ({
    startDate: "2025-05-10",
    endDate,
    startTime,
    endTime,
  });

  it.each([
    ["equal start and end", form("10:00", "10:00"), "end-before-start"],
    ["an end a minute in the future", form("11:00", "12:01"), "future"],
    ["a time that does not parse", form("1x:00", "11:00"), "no-times"],
    ["a running entry", form("10:00", null), "no-times"],
    ["a plain range", form("10:00", "11:30:15"), null],
  ])("checkRange with %s", (_, f, problem) => {
    expect(checkRange(f, now).problem).toBe(problem);
  });

  it("checks an open range up to now", () => {
    expect(checkOpen(form("11:00", null), now)).toMatchObject({ problem: null, durationSeconds: 3600 });
    expect(checkOpen(form("12:00:01", null), now).problem).toBe("future");
  });

  it("names each problem", () => {
    expect(problemText("no-times")).toBe("Set both times");
    expect(problemText("end-before-start")).toBe("End must be after start");
    expect(problemText("future")).toBe("End time cannot be in the future");
  });

  it("reads clocks and moves times across midnight", () => {
    expect(parseClock("01:02:03")).toBe(3723);
    expect(parseClock("7:5")).toBe(25_500);
    expect(parseClock("12")).toBeNull();
    expect(shiftTime(form("23:50", "23:55"), "end", 10)).toMatchObject({ endDate: "2025-05-11", endTime: "00:05" });
    expect(shiftTime(form("00:00:30", "01:00"), "start", -1)).toMatchObject({
      startDate: "2025-05-09",
      startTime: "23:59:30",
    });
    expect(shiftTime(form("bad", "01:00"), "start", 5)).toEqual(form("bad", "01:00"));
  });

  it("keeps the original ISO text while the form still shows it", () => {
    const original = { date: new Date(2025, 4, 10, 9, 15, 30, 123), iso: "2025-05-10T09:15:30.123+02:00" };
    expect(keepOriginalTime(original, "2025-05-10", "09:15:30")).toBe(original.iso);
    expect(keepOriginalTime(original, "2025-05-10", "09:16:30")).toBeNull();
  });

  it("offers the last hour as the default range", () => {
    const r = defaultRange(new Date(2025, 4, 10, 12, 34, 56, 789));
    expect(r.form).toEqual({ startDate: "2025-05-10", endDate: "2025-05-10", startTime: "11:34", endTime: "12:34" });
  });
});
