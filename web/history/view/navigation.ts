// The history's mode and selected date, their URL form, and the steps between periods. Pure: the view
// supplies the present moment and the first day of the week.
import { addDays, addMonths, addYears, isValid, parseISO } from "date-fns";
import { localDateText } from "@/foundation/format";
import { samePeriod } from "@/foundation/period";

export type HistoryMode = "day" | "week" | "month" | "year";
export const historyModes: readonly HistoryMode[] = ["day", "week", "month", "year"];
export const HISTORY_MODE_KEY = "history-view-mode";

export const isHistoryMode = (value: unknown): value is HistoryMode =>
  typeof value === "string" && (historyModes as readonly string[]).includes(value);

/** The mode at start: the URL's, else the stored one, else "day". */
export function initialMode(urlMode: string | null, storedMode: string | null): HistoryMode {
  if (isHistoryMode(urlMode)) return urlMode;
  if (isHistoryMode(storedMode)) return storedMode;
  return "day";
}

/** An ISO date from the URL, or null when there is none or it does not read as a valid date. */
export function parseUrlDate(text: string | null): Date | null {
  if (!text) return null;
  const date = parseISO(text);
  return isValid(date) ? date : null;
}

export const dateKey = (date: Date): string => localDateText(date);

/** Whether the date lies in the present period of the mode. */
export function inPresentPeriod(mode: HistoryMode, date: Date, now: Date, weekStartsOn: number): boolean {
  return samePeriod(mode, date, now, weekStartsOn);
}

/** The URL of a mode and a date: without the date while it lies in the present period. */
export function historyUrl(mode: HistoryMode, date: Date, now: Date, weekStartsOn: number): string {
  const present = inPresentPeriod(mode, date, now, weekStartsOn);
  if (mode === "day") return present ? "/history" : `/history?date=${dateKey(date)}`;
  return present ? `/history?mode=${mode}` : `/history?mode=${mode}&date=${dateKey(date)}`;
}

export interface HistoryStep {
  date: Date;
  followToday: boolean;
  url: string;
}

const stepBy: Record<HistoryMode, (date: Date, n: number) => Date> = {
  day: addDays,
  week: (date, n) => addDays(date, 7 * n),
  month: addMonths, // keeps the day of the month, or takes the month's last day
  year: addYears,
};

/** Previous, Next or the present period from the selected date. */
export function stepPeriod(
  mode: HistoryMode,
  selected: Date,
  direction: "previous" | "next" | "present",
  now: Date,
  weekStartsOn: number,
): HistoryStep {
  if (direction === "present") return { date: now, followToday: true, url: historyUrl(mode, now, now, weekStartsOn) };
  const date = stepBy[mode](selected, direction === "previous" ? -1 : 1);
  const followToday = direction === "next" && inPresentPeriod(mode, date, now, weekStartsOn);
  return { date, followToday, url: historyUrl(mode, date, now, weekStartsOn) };
}

/** A date chosen in the period chooser (or a list's open action for the same mode). */
export function chooseDate(mode: HistoryMode, date: Date, now: Date, weekStartsOn: number): HistoryStep {
  return {
    date,
    followToday: inPresentPeriod(mode, date, now, weekStartsOn),
    url: historyUrl(mode, date, now, weekStartsOn),
  };
}

/** What a change of the query from outside (back, forward) asks for; null fields change nothing. */
export function fromQuery(
  query: { mode: string | null; date: string | null },
  selected: Date,
  now: Date,
  fullscreen: boolean,
): { mode: HistoryMode | null; date: Date | null } {
  const mode = !fullscreen && isHistoryMode(query.mode) ? query.mode : null;
  let date: Date | null = null;
  if (query.date !== null) {
    if (query.date !== dateKey(selected)) date = parseUrlDate(query.date);
  } else if (dateKey(selected) !== dateKey(now)) date = now;
  return { mode, date };
}
