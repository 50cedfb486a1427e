// Records the tracking engine reads and writes; the service's records keep their wire keys.
import type { OfflineSegment } from "@/foundation/api/records";

export type {
  EntryTag,
  OfflineSegment,
  SyncOfflineRequest,
  SyncOfflineResult,
  SyncOfflineSegment,
  TimeEntry,
} from "@/foundation/api/records";

/** Name, icon and colour of an activity at the moment it was tracked. */
export type ActivitySnapshot = OfflineSegment["activity_snapshot"];

export type UserId = number | null;
