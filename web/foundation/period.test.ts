import { describe, expect, it } from "vitest";
import { format } from "date-fns";
import {
  latestChoosableMonth,
  earliestChoosableMonth,
  laterPeriod,
  periodEnd,
  periodStart,
  quartersOfYear,
  samePeriod,
  yearPagesFor,
  yearsOfPages,
  type CalendarPeriodKind,
} from "./period";

const stamp = (d: Date) => format(d, "yyyy-MM-dd HH:mm:ss.SSS");
const day = (text: string) => new Date(`${text}T12:00:00`);

describe("period boundaries", () => {
  it.each<[CalendarPeriodKind, string, number, string, string]>([
    // week of Wednesday 10 January 2024: from Sunday with a Sunday locale, from Monday without week data
    ["week", "2024-01-10", 0, "2024-01-07 00:00:00.000", "2024-01-13 23:59:59.999"],
    ["week", "2024-01-10", 1, "2024-01-08 00:00:00.000", "2024-01-14 23:59:59.999"],
    ["day", "2024-01-10", 1, "2024-01-10 00:00:00.000", "2024-01-10 23:59:59.999"],
    ["month", "2024-02-10", 1, "2024-02-01 00:00:00.000", "2024-02-29 23:59:59.999"],
    ["quarter", "2024-03-31", 1, "2024-01-01 00:00:00.000", "2024-03-31 23:59:59.999"],
    ["quarter", "2024-04-01", 1, "2024-04-01 00:00:00.000", "2024-06-30 23:59:59.999"],
    ["year", "2024-07-04", 1, "2024-01-01 00:00:00.000", "2024-12-31 23:59:59.999"],
  ])("%s of %s (week from %i) runs %s to %s", (kind, date, ws, start, end) => {
    expect(stamp(periodStart(kind, day(date), ws))).toBe(start);
    expect(stamp(periodEnd(kind, day(date), ws))).toBe(end);
  });

  it("compares periods by their starts", () => {
    expect(samePeriod("week", day("2024-01-08"), day("2024-01-14"), 1)).toBe(true);
    expect(samePeriod("week", day("2024-01-07"), day("2024-01-08"), 1)).toBe(false);
    expect(samePeriod("week", day("2024-01-07"), day("2024-01-08"), 0)).toBe(true);
    expect(laterPeriod("month", day("2024-02-01"), day("2024-01-31"))).toBe(true);
    expect(laterPeriod("month", day("2024-01-02"), day("2024-01-31"))).toBe(false);
  });
});

describe("chooser helpers", () => {
  it("offers months from ten years back to the month that holds the end of the present period", () => {
    expect(stamp(earliestChoosableMonth(day("2024-05-05")))).toBe("2014-01-01 00:00:00.000");
    // the week of Tuesday 30 April 2024 ends on Sunday 5 May
    expect(stamp(latestChoosableMonth("week", day("2024-04-30"), 1))).toBe("2024-05-01 00:00:00.000");
    expect(stamp(latestChoosableMonth("day", day("2024-04-30"), 1))).toBe("2024-04-01 00:00:00.000");
  });

  it("pages of 12 years reach back to the selected year", () => {
    expect(yearPagesFor(2026, 2026)).toBe(1);
    expect(yearPagesFor(2026, 2015)).toBe(1);
    expect(yearPagesFor(2026, 2014)).toBe(2);
    expect(yearPagesFor(2026, 2001)).toBe(3); // 25 years back
    const years = yearsOfPages(2026, 3);
    expect(years).toHaveLength(36);
    expect([years[0], years[35]]).toEqual([1991, 2026]);
    expect(quartersOfYear(2024).map((d) => d.getMonth())).toEqual([0, 3, 6, 9]);
  });
});
