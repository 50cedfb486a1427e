// Calendar arithmetic of periods, shared by the history and the statistics pages: the first and last
// moment of a day, week, month, quarter or year, comparisons of periods, and the helpers of the period
// choosers. Dates are local dates of the web view; weeks start on the locale's first day.
import {
  endOfDay,
  endOfMonth,
  endOfQuarter,
  endOfWeek,
  endOfYear,
  startOfDay,
  startOfMonth,
  startOfQuarter,
  startOfWeek,
  startOfYear,
} from "date-fns";
import { firstDayOfWeek } from "./format";

export type PeriodKind = "day" | "week" | "month" | "quarter" | "year" | "custom";
export type CalendarPeriodKind = Exclude<PeriodKind, "custom">;

type WeekDay = 0 | 1 | 2 | 3 | 4 | 5 | 6;
const weekOptions = (weekStartsOn: number) => ({ weekStartsOn: (((weekStartsOn % 7) + 7) % 7) as WeekDay });

/** The first moment (00:00:00.000) of the period of `kind` that contains `date`. */
export function periodStart(kind: CalendarPeriodKind, date: Date, weekStartsOn: number = firstDayOfWeek()): Date {
  switch (kind) {
    case "day":
      return startOfDay(date);
    case "week":
      return startOfWeek(date, weekOptions(weekStartsOn));
    case "month":
      return startOfMonth(date);
    case "quarter":
      return startOfQuarter(date);
    case "year":
      return startOfYear(date);
  }
}

/** The last moment (23:59:59.999) of the period of `kind` that contains `date`. */
export function periodEnd(kind: CalendarPeriodKind, date: Date, weekStartsOn: number = firstDayOfWeek()): Date {
  switch (kind) {
    case "day":
      return endOfDay(date);
    case "week":
      return endOfWeek(date, weekOptions(weekStartsOn));
    case "month":
      return endOfMonth(date);
    case "quarter":
      return endOfQuarter(date);
    case "year":
      return endOfYear(date);
  }
}

/** Whether both dates lie in the same period of `kind`. */
export function samePeriod(kind: CalendarPeriodKind, a: Date, b: Date, weekStartsOn: number = firstDayOfWeek()): boolean {
  return periodStart(kind, a, weekStartsOn).getTime() === periodStart(kind, b, weekStartsOn).getTime();
}

/** Whether `date` lies in a later period of `kind` than `than`. */
export function laterPeriod(kind: CalendarPeriodKind, date: Date, than: Date, weekStartsOn: number = firstDayOfWeek()): boolean {
  return periodStart(kind, date, weekStartsOn).getTime() > periodStart(kind, than, weekStartsOn).getTime();
}

/** The earliest month a chooser offers: 1 January of the year ten years before `date`'s year. */
export function earliestChoosableMonth(date: Date): Date {
  return new Date(date.getFullYear() - 10, 0, 1);
}

/** The latest month a chooser offers: the first day of the month holding the end of the present period. */
export function latestChoosableMonth(kind: CalendarPeriodKind, present: Date, weekStartsOn: number = firstDayOfWeek()): Date {
  return startOfMonth(periodEnd(kind, present, weekStartsOn));
}

/** The first days of the 12 months of a year. */
export function monthsOfYear(year: number): Date[] {
  return Array.from({ length: 12 }, (_, i) => new Date(year, i, 1));
}

/** The first days of the 4 quarters of a year. */
export function quartersOfYear(year: number): Date[] {
  return [0, 3, 6, 9].map((m) => new Date(year, m, 1));
}

/** Pages of 12 years needed to reach `selectedYear` from the present year (at least one). */
export function yearPagesFor(presentYear: number, selectedYear: number): number {
  return Math.max(1, Math.ceil((presentYear - selectedYear + 1) / 12));
}

/** The years of `pages` pages: 12 × pages consecutive years ending with the present year, ascending. */
export function yearsOfPages(presentYear: number, pages: number): number[] {
  const count = 12 * Math.max(1, pages);
  return Array.from({ length: count }, (_, i) => presentYear - count + 1 + i);
}

