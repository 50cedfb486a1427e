// Stop holds: after a local stop, a late echo of an earlier start of the same activity must not bring
// the stopped entry back. A hold swallows such echoes until the service confirms the stop, the stop
// fails (the swallowed entry is shown again) or the hold runs out.
import type { TimeEntry } from "./types";

interface Hold {
  token: number;
  entryIds: Set<number>;
  held: TimeEntry | null;
}

export interface StopHolds {
  begin(activityId: number, entryIds: Iterable<number>): number;
  holds(entry: TimeEntry | null | undefined): boolean;
  confirmActivity(activityId: number | null | undefined): void;
  confirmEntry(entryId: number | null | undefined): void;
  release(activityId: number, token?: number): TimeEntry | null;
  clear(): void;
}

export function createStopHolds(): StopHolds {
  const byActivity = new Map<number, Hold>();
  let counter = 0;
  return {
    begin(activityId, entryIds) {
      counter += 1;
      byActivity.set(activityId, { token: counter, entryIds: new Set([...entryIds].filter((id) => id > 0)), held: null });
      return counter;
    },
    holds(entry) {
      if (!entry) return false;
      const hold = byActivity.get(entry.activity_id);
      if (!hold) return false;
      hold.held = entry;
      if (entry.id > 0) hold.entryIds.add(entry.id);
      return true;
    },
    confirmActivity(activityId) {
      if (activityId != null) byActivity.delete(activityId);
    },
    confirmEntry(entryId) {
      if (entryId == null) return;
      for (const [activityId, hold] of byActivity) {
        if (hold.entryIds.has(entryId)) {
          byActivity.delete(activityId);
          return;
        }
      }
    },
    release(activityId, token) {
      const hold = byActivity.get(activityId);
      if (!hold || (token !== undefined && hold.token !== token)) return null;
      byActivity.delete(activityId);
      return hold.held;
    },
    clear() {
      byActivity.clear();
    },
  };
}
