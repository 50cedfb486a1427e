// The offline queue as the developer page shows it.
import type { OfflineSegment } from "@/foundation/api/records";

/** The stored date-time with "T" as a blank and without the fraction of seconds and the "Z". */
export function segmentTime(stored: string): string {
  return stored.replace("T", " ").replace(/(\.\d+)?Z$/, "");
}

export function segmentSpan(segment: Pick<OfflineSegment, "start_time" | "end_time">): string {
  return `${segmentTime(segment.start_time)} → ${segment.end_time ? segmentTime(segment.end_time) : "open"}`;
}

export const isPending = (segment: Pick<OfflineSegment, "status">) => segment.status === "pending";

/** A segment is the signed-in user's when it was recorded under the same user id (none for none). */
export const isOwnSegment = (segment: Pick<OfflineSegment, "user_id">, userId: number | null | undefined) =>
  (segment.user_id ?? null) === (userId ?? null);

export interface QueueSummary {
  sorted: OfflineSegment[];
  pending: number;
  total: number;
  own: OfflineSegment[];
  ownPending: number;
  others: number;
}

export function summariseQueue(segments: readonly OfflineSegment[], userId: number | null | undefined): QueueSummary {
  const sorted = [...segments].sort((a, b) => (a.start_time < b.start_time ? -1 : a.start_time > b.start_time ? 1 : 0));
  const own = sorted.filter((s) => isOwnSegment(s, userId));
  return {
    sorted,
    pending: sorted.filter(isPending).length,
    total: sorted.length,
    own,
    ownPending: own.filter(isPending).length,
    others: sorted.length - own.length,
  };
}

/** What the confirmation of a clearing says about this account's segments that were never uploaded. */
export function pendingWarning(ownPending: number, others: number, action: string): string {
  const segments = ownPending === 1 ? "1 segment of this account has" : `${ownPending} segments of this account have`;
  const rest = others > 0 ? " Segments of other accounts on this device stay." : "";
  return `${segments} not been uploaded yet. ${action} loses that time for good.${rest}`;
}
