// The selected day's entries: which entries belong to a day, how realtime messages patch the shown list,
// and when a fetched list may replace it. Pure; the view keeps the state.
import type { TimeEntry } from "@/foundation/api/records";

/** Realtime kinds that change entries of a day; a fetch older than the latest of them is dropped. */
export const dayChangingKinds: ReadonlySet<string> = new Set([
  "tracking_started",
  "tracking_stopped",
  "tracking_switched",
  "entry_deleted",
  "entry_activity_replaced",
  "entry_updated",
  "entry_split",
  "entries_adjusted",
  "entries_updated",
]);

/** Local midnight that begins the day of a "yyyy-MM-dd" key, and the next one. */
export function dayBounds(key: string): { start: number; next: number } {
  const [y, m, d] = key.split("-").map(Number);
  return { start: new Date(y, m - 1, d).getTime(), next: new Date(y, m - 1, d + 1).getTime() };
}

const startOf = (e: TimeEntry) => Date.parse(e.full_start_time ?? e.start_time);
function endOf(e: TimeEntry, now: number): number {
  const end = e.full_end_time ?? e.end_time;
  return end ? Date.parse(end) : now;
}

/**
 * Whether an entry belongs to the day: it starts before the next midnight and ends (a running one: now
 * is) strictly after the day's start. An entry that ends exactly at 00:00 belongs to the day before only.
 */
export function belongsToDay(entry: TimeEntry, key: string, now: number): boolean {
  const { start, next } = dayBounds(key);
  return startOf(entry) < next && endOf(entry, now) > start;
}

const newestFirst = (a: TimeEntry, b: TimeEntry) => Date.parse(b.start_time) - Date.parse(a.start_time);

/** Replaces the entry with the same id or appends it, newest start first. */
export function upsertEntry(list: readonly TimeEntry[], entry: TimeEntry): TimeEntry[] {
  const i = list.findIndex((e) => e.id === entry.id);
  const next = i === -1 ? [...list, entry] : list.map((e, j) => (j === i ? entry : e));
  return next.sort(newestFirst);
}

export function removeIds(list: readonly TimeEntry[], ids: Iterable<number> | null | undefined): TimeEntry[] {
  const gone = new Set(ids ?? []);
  if (gone.size === 0) return list as TimeEntry[];
  const kept = list.filter((e) => !gone.has(e.id));
  return kept.length === list.length ? (list as TimeEntry[]) : kept;
}

interface PatchContext {
  key: string;
  now: number;
  /** Temporary ids of splits still waiting for their answer. */
  pendingSplitIds?: readonly number[];
}

function upsertIfBelongs(list: TimeEntry[], entry: TimeEntry | null | undefined, c: PatchContext): TimeEntry[] {
  return entry && belongsToDay(entry, c.key, c.now) ? upsertEntry(list, entry) : list;
}

/** Upserts an entry that belongs to the day and removes one that does not. */
function place(list: TimeEntry[], entry: TimeEntry | null | undefined, c: PatchContext): TimeEntry[] {
  if (!entry) return list;
  return belongsToDay(entry, c.key, c.now) ? upsertEntry(list, entry) : removeIds(list, [entry.id]);
}

type Message = { type: string } & Record<string, unknown>;

/**
 * The day list after a realtime message. Kinds that do not touch the day give the same list back.
 * Entries in messages are the service's full records (not clipped to any day).
 */
export function patchDayList(list: readonly TimeEntry[], message: Message, c: PatchContext): TimeEntry[] {
  let next = list as TimeEntry[];
  const m = message as Record<string, unknown>;
  switch (message.type) {
    case "tracking_started":
    case "entry_activity_replaced":
      next = removeIds(next, m.merged_entry_ids as number[] | undefined);
      return upsertIfBelongs(next, m.entry as TimeEntry | undefined, c);
    case "tracking_stopped":
      return upsertIfBelongs(next, m.entry as TimeEntry | undefined, c);
    case "tracking_switched":
      next = upsertIfBelongs(next, m.old_entry as TimeEntry | undefined, c);
      return upsertIfBelongs(next, m.new_entry as TimeEntry | undefined, c);
    case "entry_deleted":
      return removeIds(next, typeof m.entry_id === "number" ? [m.entry_id] : []);
    case "entry_updated": {
      next = removeIds(next, [...((m.merged_entry_ids as number[]) ?? []), ...((m.removed_entry_ids as number[]) ?? [])]);
      for (const adjacent of (m.adjacent_entries as TimeEntry[] | undefined) ?? []) next = place(next, adjacent, c);
      return place(next, m.entry as TimeEntry | undefined, c);
    }
    case "entry_split": {
      const first = m.first_entry as TimeEntry | undefined;
      const second = m.second_entry as TimeEntry | undefined;
      const ids = [first?.id, second?.id, ...((m.merged_entry_ids as number[]) ?? []), ...(c.pendingSplitIds ?? [])];
      next = removeIds(next, ids.filter((id): id is number => typeof id === "number"));
      // A split made on another day (another window may show it) does not land on this one.
      return upsertIfBelongs(upsertIfBelongs(next, first, c), second, c);
    }
    case "entries_adjusted":
      next = removeIds(next, m.removed_entry_ids as number[] | undefined);
      next = upsertIfBelongs(next, m.entry as TimeEntry | undefined, c);
      return upsertIfBelongs(next, m.adjacent_entry as TimeEntry | undefined, c);
    case "entries_updated":
      for (const entry of (m.entries as TimeEntry[] | undefined) ?? []) next = place(next, entry, c);
      return next;
    default:
      return next;
  }
}

/**
 * Whether a fetched list may be shown: it must have been requested no earlier than the latest
 * day-changing realtime message (a request still in flight when a message came may predate it).
 * `requestedAt` null means the store could not say when it was asked for (no session): not shown.
 */
export function mayAccept(requestedAt: number | null, lastRealtimeAt: number): boolean {
  return requestedAt !== null && requestedAt >= lastRealtimeAt;
}
