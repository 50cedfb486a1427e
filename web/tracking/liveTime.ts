// Time helpers of running clocks: a start stamped ahead of the local clock counts from the moment this
// device first saw it, so a clock never shows a negative or frozen value.
import { startOfDay } from "date-fns";

export type TimeValue = number | string | Date | null | undefined;

export function toEpochMs(value: TimeValue): number {
  if (typeof value === "number") return value;
  if (typeof value === "string") return Date.parse(value);
  if (value instanceof Date) return value.getTime();
  return Number.NaN;
}

export function localMidnight(time: TimeValue): number {
  return startOfDay(toEpochMs(time)).getTime();
}

export function clampStart(start: TimeValue, firstSeen?: number | null): number {
  const s = toEpochMs(start);
  if (Number.isNaN(s)) return Number.NaN;
  return firstSeen != null && Number.isFinite(firstSeen) ? Math.min(s, firstSeen) : s;
}

export function elapsedSeconds(
  start: TimeValue,
  now: number,
  opts: { firstSeen?: number | null; dayStart?: number | null } = {},
): number {
  const s = clampStart(start, opts.firstSeen);
  if (Number.isNaN(s)) return 0;
  const from = opts.dayStart != null ? Math.max(s, opts.dayStart) : s;
  return Math.max(0, Math.floor((now - from) / 1000));
}

export function latestShownTime(
  rows: ReadonlyArray<{ start: TimeValue; firstSeen?: number | null }>,
  now: number,
): number {
  let latest = now;
  for (const row of rows) {
    const s = toEpochMs(row.start);
    if (Number.isNaN(s)) continue;
    latest = Math.max(latest, s + 1000 * elapsedSeconds(row.start, now, { firstSeen: row.firstSeen }));
  }
  return latest;
}

export function laterOf(a: number, b: number | null | undefined): number {
  return typeof b === "number" && Number.isFinite(b) && b > a ? b : a;
}

/** Seconds of today (local) of an ended entry. */
export function secondsOfToday(start: TimeValue, end: TimeValue, now: number): number {
  const s = toEpochMs(start);
  const e = toEpochMs(end);
  if (Number.isNaN(s) || Number.isNaN(e)) return 0;
  return Math.max(0, Math.floor((e - Math.max(s, localMidnight(now))) / 1000));
}
