// What runs as this device knows it: a running list read from the service, with the offline changes
// that still wait for their upload applied over it. Until the upload has gone through, the service's
// list is older than what the user did on this device (an offline switch, a stop), so it must not be
// put on screen as it is.
import { mirrorRowToEntry, type MirrorRow } from "./offlineRecord";
import { temporaryEntryId } from "./runningSet";
import type { OfflineSegment, TimeEntry } from "./types";

export interface PendingView {
  /** The user's pending segments. */
  segments: ReadonlyArray<OfflineSegment>;
  /** The user's mirror rows, for the details of what runs offline. */
  rows: ReadonlyArray<MirrorRow>;
}

const runs = (e: TimeEntry | null | undefined): e is TimeEntry => !!e && !e.end_time;

/** The entry an open segment shows: the service's own entry while it still runs there, else a device copy. */
function shownFor(segment: OfflineSegment, listed: ReadonlyArray<TimeEntry>, rows: ReadonlyArray<MirrorRow>): TimeEntry {
  const service = segment.server_id != null ? listed.find((e) => e.id === segment.server_id) : undefined;
  if (service) return service;
  const row = rows.find((r) => r.activity_scoped_id === segment.activity_scoped_id);
  const base = row
    ? mirrorRowToEntry(row)
    : mirrorRowToEntry({
        user_id: segment.user_id,
        server_id: null,
        activity_scoped_id: segment.activity_scoped_id,
        activity_snapshot: segment.activity_snapshot,
        start_time: segment.start_time,
        today_start_time: null,
        origin: "local",
        tags: [],
        tags_kept_with_activity: false,
        note: segment.note ?? "",
        note_kept_with_activity: segment.note_kept_with_activity ?? false,
        mirrored_at: segment.start_time,
      });
  // Not (or no longer) the service's entry: shown as a device-only copy from the segment's own start.
  return { ...base, id: temporaryEntryId(segment.activity_scoped_id), start_time: segment.start_time };
}

/**
 * The running list with the pending offline changes applied over it. An entry that a pending segment
 * ends is gone; every pending open segment runs. Alone (no parallel tracking), an offline start or switch
 * replaced everything else, so only the open segments run. Without pending segments the list is returned
 * as it is (the very same array).
 */
export function overPending(
  listed: ReadonlyArray<TimeEntry | null | undefined>,
  view: PendingView,
  alone: boolean,
): TimeEntry[] {
  const entries = listed.filter(runs);
  if (view.segments.length === 0) return listed as TimeEntry[];
  const ended = new Set(view.segments.flatMap((s) => (s.end_time && s.server_id != null ? [s.server_id] : [])));
  const open = view.segments
    .filter((s) => !s.end_time)
    .sort((a, b) => Date.parse(a.start_time) - Date.parse(b.start_time));
  const shown = open.map((s) => shownFor(s, entries, view.rows));
  if (alone && shown.length > 0) return shown;
  const openActivities = new Set(open.map((s) => s.activity_scoped_id));
  return [...entries.filter((e) => !ended.has(e.id) && !openActivities.has(e.activity_id)), ...shown];
}
