import { describe, expect, it } from "vitest";
import { overPending } from "./pendingOverlay";
import { at, entry } from "./testSupport";
import type { OfflineSegment } from "./types";

function segment(activity: number, start: number, end: number | null, server: number | null = null): OfflineSegment {
  return {
    client_id: `c-${activity}-${start}`,
    user_id: 7,
    activity_scoped_id: activity,
    activity_snapshot: { name: `Activity ${activity}`, icon: null, icon_color: null },
    start_time: at(start),
    end_time: end === null ? null : at(end),
    status: "pending",
    server_id: server,
    origin: "local",
  };
}

const shown = (list: ReturnType<typeof overPending>) => list.map((e) => [e.id, e.activity_id, e.start_time]);

describe("a running list read from the service, with the pending offline changes over it", () => {
  it.each([
    {
      name: "an offline switch: the activity left is gone, the new one runs from the tap",
      listed: [entry(10, 1, -60)],
      segments: [segment(1, -60, 30, 10), segment(2, 30, null)],
      alone: true,
      expected: [[-2, 2, at(30)]],
    },
    {
      name: "an offline stop beside another entry: only the stopped one goes",
      listed: [entry(10, 1, -60), entry(11, 3, -50)],
      segments: [segment(1, -60, 30, 10)],
      alone: false,
      expected: [[11, 3, at(-50)]],
    },
    {
      name: "an entry continued offline (its details edited) stays the service's entry",
      listed: [entry(10, 1, -60)],
      segments: [segment(1, -60, null, 10)],
      alone: true,
      expected: [[10, 1, at(-60)]],
    },
    {
      name: "an entry the service ended elsewhere that this device continues runs as a device copy",
      listed: [],
      segments: [segment(1, -60, null, 10)],
      alone: true,
      expected: [[-1, 1, at(-60)]],
    },
    {
      name: "parallel: what runs elsewhere stays beside the stretch begun offline",
      listed: [entry(12, 4, -5)],
      segments: [segment(2, 30, null)],
      alone: false,
      expected: [[12, 4, at(-5)], [-2, 2, at(30)]],
    },
    {
      name: "alone: a start elsewhere does not hide the offline one until the upload decides",
      listed: [entry(12, 4, -5)],
      segments: [segment(2, 30, null)],
      alone: true,
      expected: [[-2, 2, at(30)]],
    },
  ])("$name", ({ listed, segments, alone, expected }) => {
    expect(shown(overPending(listed, { segments, rows: [] }, alone))).toEqual(expected);
  });

  it("without pending segments the list is the very same", () => {
    const listed = [entry(10, 1, -60)];
    expect(overPending(listed, { segments: [], rows: [] }, true)).toBe(listed);
  });

  it("a stretch begun offline shows the note and tags its mirror row holds", () => {
    const [e] = overPending([], {
      segments: [segment(2, 30, null)],
      rows: [
        {
          user_id: 7, server_id: null, activity_scoped_id: 2, activity_snapshot: { name: "Write", icon: "pen", icon_color: null },
          start_time: at(30), today_start_time: null, origin: "local", tags: [{ tag_id: 3, name: "deep", color: "#fff" }],
          tags_kept_with_activity: false, note: "draft", note_kept_with_activity: false, mirrored_at: at(31),
        },
      ],
    }, true);
    expect(e).toMatchObject({ id: -2, activity_name: "Write", note: "draft", tags: [{ tag_id: 3 }], start_time: at(30) });
  });
});
