// Rules of the running set: the open entries of a window, newest first, at most one per activity.
// Pure functions of a state; each returns a new state (or the very same one when nothing changes).
import type { ActivitySnapshot, TimeEntry } from "./types";

export interface RunningSetState {
  runningEntries: TimeEntry[];
  currentEntry: TimeEntry | null;
}

/** The newest local start, stop or switch; the echo guard compares answers with it. */
export interface LocalChange {
  activityId: number | null;
  running: boolean;
  at: number;
}

export const ECHO_GUARD_MS = 4000;

export function temporaryEntryId(activityId: number): number {
  return activityId > 0 ? -activityId : -1;
}

export function runningEntryKey(entry: Pick<TimeEntry, "id" | "activity_id">): string {
  return entry.id > 0 ? `entry-${entry.id}` : `activity-${entry.activity_id}`;
}

function startOf(entry: TimeEntry): number {
  const t = Date.parse(entry.start_time);
  return Number.isNaN(t) ? Number.NEGATIVE_INFINITY : t;
}

function newestFirst(a: TimeEntry, b: TimeEntry): number {
  const sa = startOf(a);
  const sb = startOf(b);
  if (sa !== sb) return sb > sa ? 1 : -1;
  return b.id - a.id;
}

export function normaliseRunning<S extends RunningSetState>(
  state: S,
  entries: ReadonlyArray<TimeEntry | null | undefined>,
): S {
  const open = entries.filter((e): e is TimeEntry => !!e && !e.end_time).sort(newestFirst);
  const kept = new Map<number, TimeEntry>();
  for (const entry of open) {
    const have = kept.get(entry.activity_id);
    if (!have || (have.id <= 0 && entry.id > 0)) kept.set(entry.activity_id, entry);
  }
  const runningEntries = [...kept.values()].sort(newestFirst);
  return { ...state, runningEntries, currentEntry: runningEntries[0] ?? null };
}

export function upsertRunning<S extends RunningSetState>(
  state: S,
  entry: TimeEntry | null | undefined,
  alone: boolean,
): S {
  if (!entry || entry.end_time) return state;
  if (alone) return normaliseRunning(state, [entry]);
  const others = state.runningEntries.filter(
    (e) => e.activity_id !== entry.activity_id && !(entry.id > 0 && e.id === entry.id),
  );
  return normaliseRunning(state, [...others, entry]);
}

export function removeRunning<S extends RunningSetState>(
  state: S,
  which: { id?: number | null; activityId?: number | null },
): S {
  const { id, activityId } = which;
  return normaliseRunning(
    state,
    state.runningEntries.filter(
      (e) => (id == null || e.id !== id) && (activityId == null || e.activity_id !== activityId),
    ),
  );
}

export function applyEntryChange<S extends RunningSetState>(
  state: S,
  entry: TimeEntry | null | undefined,
  removedIds?: ReadonlyArray<number> | null,
): S {
  const removed = new Set(removedIds ?? []);
  const touches =
    (!!entry &&
      state.runningEntries.some(
        (e) => e.id === entry.id || (!entry.end_time && e.activity_id === entry.activity_id),
      )) ||
    state.runningEntries.some((e) => removed.has(e.id));
  if (!touches) return state;
  const kept = state.runningEntries.filter((e) => e.id !== entry?.id && !removed.has(e.id));
  if (entry && !entry.end_time) kept.push(entry);
  return normaliseRunning(state, kept);
}

export function hasRunningActivity(state: RunningSetState, activityId: number): boolean {
  return state.runningEntries.some((e) => e.activity_id === activityId);
}

export function hasTemporaryEntry(state: RunningSetState, activityId: number): boolean {
  return state.runningEntries.some((e) => e.activity_id === activityId && e.id <= 0);
}

/** Same length and, position by position, the same id, activity and start. */
export function sameRunningList(a: ReadonlyArray<TimeEntry>, b: ReadonlyArray<TimeEntry>): boolean {
  return (
    a.length === b.length &&
    a.every(
      (e, i) => e.id === b[i].id && e.activity_id === b[i].activity_id && e.start_time === b[i].start_time,
    )
  );
}

/**
 * True when an answer that lists running entries contradicts the newest local change made less than
 * 4 s ago: such an answer was computed before the service saw the change and must not undo it.
 */
export function contradictsLocalChange(
  change: LocalChange | null,
  answer: TimeEntry | ReadonlyArray<TimeEntry> | null | undefined,
  now: number,
): boolean {
  if (!change || change.activityId == null) return false;
  if (now - change.at > ECHO_GUARD_MS) return false;
  const list = Array.isArray(answer) ? answer : answer ? [answer as TimeEntry] : [];
  const runs = list.some(
    (e) => !!e && e.activity_id === change.activityId && !e.end_time && e.is_active !== false,
  );
  return runs !== change.running;
}

/** The device-only copy shown from a local start or switch until the service answers. */
export function temporaryEntry(activityId: number, snapshot: ActivitySnapshot, nowMs: number): TimeEntry {
  const now = new Date(nowMs).toISOString();
  return {
    id: temporaryEntryId(activityId),
    activity_id: activityId,
    activity_name: snapshot.name,
    activity_icon: snapshot.icon,
    activity_icon_color: snapshot.icon_color,
    start_time: now,
    today_start_time: now,
    created_at: now,
    updated_at: now,
    end_time: null,
    duration: null,
    is_active: true,
    tags: [],
    tags_kept_with_activity: false,
    note: "",
    note_kept_with_activity: false,
  };
}

interface SnapshotSource {
  id: number;
  name?: string | null;
  icon?: string | null;
  icon_color?: string | null;
}

export function activitySnapshot(
  activities: ReadonlyArray<SnapshotSource> | null | undefined,
  activityId: number,
): ActivitySnapshot {
  const activity = activities?.find((a) => a.id === activityId);
  if (!activity) return { name: "Tracking", icon: null, icon_color: null };
  return { name: activity.name ?? "Tracking", icon: activity.icon ?? null, icon_color: activity.icon_color ?? null };
}
