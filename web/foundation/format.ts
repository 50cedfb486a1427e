// Dates, times and durations as the whole interface shows them: in the web view's locale, with the first
// day of the week from the locale (Monday when it gives none). Form helpers read and check typed times.
import { format as formatDate, isValid } from "date-fns";

/** The language the web view reports, as it reports it; null when none (and during prerender). */
function webViewLanguage(): string | null {
  return typeof navigator !== "undefined" && navigator.language ? navigator.language : null;
}

function isLanguageTag(tag: string): boolean {
  try {
    return Intl.getCanonicalLocales(tag).length > 0;
  } catch {
    return false;
  }
}

/**
 * The web view's language, "en" when none is known (and during prerender) or when what it reports is
 * no language tag: WebKitGTK reports "C" under the C locale, which every formatter would refuse.
 */
export function currentLocale(): string {
  const language = webViewLanguage();
  return language !== null && isLanguageTag(language) ? language : "en";
}

/**
 * A locale the formatters accept: the language itself, or "en" where it is no language tag (WebKit
 * names the C locale "C", which every formatter would refuse).
 */
export function formattingLocale(locale: string = currentLocale()): string {
  try {
    return Intl.getCanonicalLocales(locale)[0] ?? "en";
  } catch {
    return "en";
  }
}

// A formatter is made per call: one kept across calls would stay in the time zone it was made in.
function formatter(options: Intl.DateTimeFormatOptions) {
  return (date: Date | number, locale: string = currentLocale()): string =>
    new Intl.DateTimeFormat(formattingLocale(locale), options).format(date);
}

export const formatTime = formatter({ hour: "numeric", minute: "2-digit" });
export const formatTimeWithSeconds = formatter({ hour: "numeric", minute: "2-digit", second: "2-digit" });
export const formatLongDate = formatter({ year: "numeric", month: "long", day: "numeric" });
export const formatWeekday = formatter({ weekday: "long" });
export const formatShortWeekday = formatter({ weekday: "short" });
export const formatMonthYear = formatter({ year: "numeric", month: "long" });
export const formatMonth = formatter({ month: "long" });
export const formatShortMonth = formatter({ month: "short" });
export const formatShortDate = formatter({ month: "short", day: "numeric" });
export const formatShortDateWithYear = formatter({ year: "numeric", month: "short", day: "numeric" });
export const formatWeekdayDate = formatter({ weekday: "short", month: "short", day: "numeric" });
export const formatWeekdayDay = formatter({ weekday: "short", day: "numeric" });
export const formatYear = formatter({ year: "numeric" });

interface WeekInfo {
  firstDay?: number;
}

/** First day of the week, 0 = Sunday … 6 = Saturday; Monday (1) when the locale gives no week information. */
// The web view's own language: one that is no tag (the C locale) gives no week, hence Monday.
export function firstDayOfWeek(locale: string = webViewLanguage() ?? "en"): number {
  try {
    const loc = new Intl.Locale(locale) as Intl.Locale & {
      getWeekInfo?: () => WeekInfo;
      weekInfo?: WeekInfo;
    };
    const info = typeof loc.getWeekInfo === "function" ? loc.getWeekInfo() : loc.weekInfo;
    const first = info?.firstDay;
    if (typeof first !== "number" || !Number.isInteger(first) || first < 1 || first > 7) return 1;
    return first % 7;
  } catch {
    return 1;
  }
}

/** The locale's range form of two short dates, or both joined by " – " where it has none. */
export function formatShortDateRange(start: Date, end: Date, locale: string = currentLocale()): string {
  try {
    const fmt = new Intl.DateTimeFormat(formattingLocale(locale), { month: "short", day: "numeric" });
    if (typeof fmt.formatRange === "function") return fmt.formatRange(start, end);
  } catch {
    // fall through to the plain form
  }
  return `${formatShortDate(start, locale)} – ${formatShortDate(end, locale)}`;
}

const offsetZone = /^([+-])(\d{1,2})(?::?(\d{2}))?$/;

/** Turns a resolved zone name into an IANA name; offsets become "Etc/GMT…" or "UTC". */
export function zoneFromResolved(resolved: string | undefined): string {
  if (!resolved) return "UTC";
  const m = offsetZone.exec(resolved);
  if (!m) return resolved;
  const [, sign, hoursText, minutesText] = m;
  const hours = Number(hoursText);
  const minutes = minutesText ? Number(minutesText) : 0;
  if (minutes !== 0 || hours === 0) return "UTC";
  if (sign === "+" ? hours > 14 : hours > 12) return "UTC";
  return `Etc/GMT${sign === "+" ? "-" : "+"}${hours}`;
}

/** The device's time zone name as the web view resolves it; "UTC" on any failure. */
export function deviceTimeZone(): string {
  try {
    return zoneFromResolved(Intl.DateTimeFormat().resolvedOptions().timeZone);
  } catch {
    return "UTC";
  }
}

/** Hours and minutes in words: "1 h 30 min", "2 h", "45 min"; at least "1 min". */
export function durationText(seconds: number): string {
  const totalMinutes = Math.round(seconds / 60);
  const hours = Math.floor(totalMinutes / 60);
  const minutes = totalMinutes - hours * 60;
  if (hours > 0) return minutes === 0 ? `${hours} h` : `${hours} h ${minutes} min`;
  return `${Math.max(1, minutes)} min`;
}

/** The two largest units: "1d 1h", "1h 0m", "1m 1s", "59s". */
export function compactDuration(seconds: number): string {
  const total = Math.max(0, Math.floor(seconds));
  const d = Math.floor(total / 86400);
  const h = Math.floor((total % 86400) / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = total % 60;
  if (d > 0) return h === 0 ? `${d}d` : `${d}d ${h}h`;
  if (h > 0) return `${h}h ${m}m`;
  if (m > 0) return s === 0 ? `${m}m` : `${m}m ${s}s`;
  return `${s}s`;
}

/** Seconds since midnight of "hh:mm" or "hh:mm:ss", or null. */
export function parseClock(text: string): number | null {
  const parts = text.split(":");
  if (parts.length < 2 || parts.length > 3) return null;
  const values = parts.map((p) => (p.trim() === "" ? NaN : Number(p)));
  if (values.some((v) => !Number.isFinite(v))) return null;
  const [h, m, s = 0] = values;
  return h * 3600 + m * 60 + s;
}

/** "yyyy-MM-dd" of the local date. */
export function localDateText(date: Date): string {
  return formatDate(date, "yyyy-MM-dd");
}

/** Local hours, minutes and seconds, two digits each. */
export function clockText(date: Date): string {
  return formatDate(date, "HH:mm:ss");
}

/** The local moment of a "yyyy-MM-dd" date and an "hh:mm[:ss]" time; an invalid date when either is bad. */
export function dateAt(dateText: string, timeText: string): Date {
  const d = /^(\d{4})-(\d{2})-(\d{2})$/.exec(dateText);
  const secs = parseClock(timeText);
  if (!d || secs === null) return new Date(NaN);
  const [h, m, s] = timeText.split(":").map(Number);
  return new Date(Number(d[1]), Number(d[2]) - 1, Number(d[3]), h, m, s ?? 0, 0);
}

export interface EntryForm {
  startDate: string;
  endDate: string;
  startTime: string;
  endTime: string | null;
}

export type RangeProblem = "no-times" | "end-before-start" | "future";

export interface RangeCheck {
  problem: RangeProblem | null;
  durationSeconds: number | null;
  start: Date | null;
  end: Date | null;
}

/** Minutes offered for moving a time. */
export const timeStepMinutes = [1, 3, 5, 10, 30, 60] as const;

const hourMinute = (date: Date) => formatDate(date, "HH:mm");

/** A one-hour range ending now (seconds and milliseconds dropped). */
export function defaultRange(now: Date) {
  const end = new Date(now);
  end.setSeconds(0, 0);
  const start = new Date(end.getTime() - 3_600_000);
  return {
    start,
    end,
    form: {
      startDate: localDateText(start),
      endDate: localDateText(end),
      startTime: hourMinute(start),
      endTime: hourMinute(end),
    } satisfies EntryForm,
  };
}

export function rangeOf(start: Date, end: Date): EntryForm {
  return {
    startDate: localDateText(start),
    endDate: localDateText(end),
    startTime: clockText(start),
    endTime: clockText(end),
  };
}

export function openRangeOf(start: Date, now: Date): EntryForm {
  return { startDate: localDateText(start), endDate: localDateText(now), startTime: clockText(start), endTime: null };
}

/** Local midnight of the earlier of two dates. */
export function earlierDay(a: Date, b: Date): Date {
  const earlier = a.getTime() <= b.getTime() ? a : b;
  return new Date(earlier.getFullYear(), earlier.getMonth(), earlier.getDate());
}

/** The original ISO text when the form still shows the original moment, so milliseconds survive. */
export function keepOriginalTime(original: { date: Date; iso: string }, dateText: string, timeText: string): string | null {
  if (!isValid(original.date)) return null;
  if (localDateText(original.date) === dateText && clockText(original.date) === timeText) return original.iso;
  return null;
}

export function checkRange(form: EntryForm, now: Date): RangeCheck {
  const none: RangeCheck = { problem: "no-times", durationSeconds: null, start: null, end: null };
  if (form.endTime === null || parseClock(form.startTime) === null || parseClock(form.endTime) === null) return none;
  const start = dateAt(form.startDate, form.startTime);
  const end = dateAt(form.endDate, form.endTime);
  if (!isValid(start) || !isValid(end)) return none;
  const durationSeconds = Math.round((end.getTime() - start.getTime()) / 1000);
  if (durationSeconds <= 0) return { problem: "end-before-start", durationSeconds, start, end };
  if (end.getTime() > now.getTime()) return { problem: "future", durationSeconds, start, end };
  return { problem: null, durationSeconds, start, end };
}

export function checkOpen(form: EntryForm, now: Date): RangeCheck {
  if (parseClock(form.startTime) === null) return { problem: "no-times", durationSeconds: null, start: null, end: null };
  const start = dateAt(form.startDate, form.startTime);
  if (!isValid(start)) return { problem: "no-times", durationSeconds: null, start: null, end: null };
  if (start.getTime() > now.getTime()) return { problem: "future", durationSeconds: null, start, end: null };
  return { problem: null, durationSeconds: Math.floor((now.getTime() - start.getTime()) / 1000), start, end: null };
}

export function problemText(problem: RangeProblem): string {
  switch (problem) {
    case "no-times":
      return "Set both times";
    case "end-before-start":
      return "End must be after start";
    case "future":
      return "End time cannot be in the future";
  }
}

/** The form with its start or end moved by `minutes`; unchanged when that time does not parse. */
export function shiftTime(form: EntryForm, which: "start" | "end", minutes: number): EntryForm {
  const dateText = which === "start" ? form.startDate : form.endDate;
  const timeText = which === "start" ? form.startTime : form.endTime;
  if (timeText === null || parseClock(timeText) === null) return form;
  const moment = dateAt(dateText, timeText);
  if (!isValid(moment)) return form;
  const moved = new Date(moment.getTime() + minutes * 60_000);
  const withSeconds = timeText.split(":").length === 3;
  const time = withSeconds ? clockText(moved) : hourMinute(moved);
  return which === "start"
    ? { ...form, startDate: localDateText(moved), startTime: time }
    : { ...form, endDate: localDateText(moved), endTime: time };
}
