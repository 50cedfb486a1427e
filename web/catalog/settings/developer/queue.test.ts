import { describe, expect, it } from "vitest";
import type { OfflineSegment } from "@/foundation/api/records";
import { pendingWarning, segmentSpan, segmentTime, summariseQueue } from "./queue";

const seg = (client_id: string, user_id: number | null, start_time: string, status = "pending", end_time: string | null = null) =>
  ({ client_id, user_id, start_time, end_time, status }) as OfflineSegment;

describe("the offline queue on the developer page", () => {
  it.each([
    ["2026-03-04T10:00:00.123Z", "2026-03-04 10:00:00"],
    ["2026-03-04T10:00:00Z", "2026-03-04 10:00:00"],
    ["2026-03-04T10:00:00.5+01:00", "2026-03-04 10:00:00.5+01:00"],
  ])("writes %s as %s", (stored, shown) => {
    expect(segmentTime(stored)).toBe(shown);
  });

  it("writes an open segment's end as open", () => {
    expect(segmentSpan({ start_time: "2026-03-04T10:00:00.000Z", end_time: null })).toBe("2026-03-04 10:00:00 → open");
  });

  it("sorts by start and tells this account's segments from the others'", () => {
    const s = summariseQueue(
      [
        seg("c", 7, "2026-03-04T12:00:00Z", "synced", "2026-03-04T12:30:00Z"),
        seg("a", 7, "2026-03-04T09:00:00Z"),
        seg("b", 9, "2026-03-04T10:00:00Z"),
        seg("d", null, "2026-03-04T08:00:00Z"),
      ],
      7,
    );
    expect(s.sorted.map((x) => x.client_id)).toEqual(["d", "a", "b", "c"]);
    expect([s.pending, s.total, s.ownPending, s.others]).toEqual([3, 4, 1, 2]);
    expect(s.own.map((x) => x.client_id)).toEqual(["a", "c"]);
  });

  it.each([
    [1, 0, "1 segment of this account has not been uploaded yet. Clearing the queue loses that time for good."],
    [3, 2, "3 segments of this account have not been uploaded yet. Clearing the queue loses that time for good. Segments of other accounts on this device stay."],
  ])("warns of %i pending with %i of others", (own, others, text) => {
    expect(pendingWarning(own, others, "Clearing the queue")).toBe(text);
  });
});
