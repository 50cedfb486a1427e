// Display entries: the selected day's entries with their times clipped to the day, running entries
// reaching the live end. Pure; the timeline recomputes them on every change of the list or the clock.
import type { TimeEntry } from "@/foundation/api/records";
import { elapsedSeconds } from "@/tracking";

export interface DisplayEntry {
  id: number;
  entry: TimeEntry;
  /** Epoch ms, clipped to the day. */
  start: number;
  /** Epoch ms, clipped to the day (a running entry: the live end). */
  end: number;
  running: boolean;
}

export interface DayWindow {
  key: string;
  /** 00:00:00.000 of the day. */
  start: number;
  /** 23:59:59.999 of the day. */
  end: number;
  /** 00:00 of the next day. */
  next: number;
}

export const HOUR_MS = 3_600_000;

export function dayWindow(key: string): DayWindow {
  const [y, m, d] = key.split("-").map(Number);
  const start = new Date(y, m - 1, d).getTime();
  const next = new Date(y, m - 1, d + 1).getTime();
  return { key, start, end: next - 1, next };
}

/** The entry's real start (per-day lists clip `start_time` to the day and keep the real one beside it). */
export const realStart = (e: TimeEntry): number => Date.parse(e.full_start_time ?? e.start_time);
const realEnd = (e: TimeEntry): string | null | undefined => e.full_end_time ?? e.end_time;
export const isRunning = (e: TimeEntry): boolean => !realEnd(e) && e.is_active === true;

/**
 * Display entries of a day list. `firstSeen` gives the time this window first saw a running entry, so a
 * start stamped ahead of the local clock still grows from the moment it was seen.
 */
export function displayEntries(
  list: readonly TimeEntry[],
  day: DayWindow,
  now: number,
  firstSeen?: (id: number) => number | undefined,
): DisplayEntry[] {
  const seen = new Set<number>();
  const unique: TimeEntry[] = [];
  for (const e of list) {
    if (seen.has(e.id)) continue;
    seen.add(e.id);
    unique.push(e);
  }

  let runningEnd = now;
  for (const e of unique) {
    const start = realStart(e);
    if (!Number.isFinite(start)) continue;
    if (isRunning(e)) {
      const live = start + 1000 * elapsedSeconds(start, now, { firstSeen: firstSeen?.(e.id) ?? null });
      if (live > runningEnd) runningEnd = live;
    } else {
      const end = realEnd(e);
      const t = end ? Date.parse(end) : NaN;
      if (t > runningEnd) runningEnd = t;
    }
  }

  const out: DisplayEntry[] = [];
  for (const e of unique) {
    const start = realStart(e);
    if (!Number.isFinite(start)) continue;
    const running = isRunning(e);
    const endText = realEnd(e);
    const end = running ? runningEnd : endText ? Date.parse(endText) : start + HOUR_MS;
    if (!Number.isFinite(end)) continue;
    // An entry that ends at (or before) the day's first moment belongs to the day before.
    if (end <= day.start || start > day.end) continue;
    out.push({ id: e.id, entry: e, start: Math.max(start, day.start), end: Math.min(end, day.end), running });
  }
  return out;
}

export interface TagFilterValue {
  chosen: readonly number[];
  match: "any" | "all";
}
