import { describe, expect, it } from "vitest";
import { DAY, at, entry, spans } from "../testEntries";
import { dayWindow, displayEntries, type DisplayEntry } from "../timeline/display";
import { buildTimeline } from "../timeline/items";
import { createLayoutCache } from "../timeline/geometry";
import {
  clampToOverlapLimit,
  dropEdge,
  dropJoin,
  liveNowOf,
  offsetSeconds,
  previewEdge,
  previewJoin,
  snapTime,
  type DragContext,
  type EdgeDrag,
  type Pointer,
} from "./dragMath";
import { applyEdgeDrop, edgeRequest, joinRequest, planEdgeDrag, planJoinDrag, type DrawnTimeline, type EdgePress } from "./plan";

const day = dayWindow(DAY);
const clock = (t: number) => new Date(t).toTimeString().slice(0, 8);

/** The timeline of display entries as drawn 600 px wide, and a drag context at `now`. */
function drawnOf(entries: DisplayEntry[], now = at("23:59:59")) {
  const timeline = buildTimeline({ entries, day, now });
  const cache = createLayoutCache();
  const drawn: DrawnTimeline = {
    items: timeline.items,
    rowWidth: 600,
    clusterOf(id) {
      const cluster = timeline.clusters.find((c) => c.members.length > 1 && c.members.some((m) => m.id === id));
      return cluster ? { cluster, layout: cache.get(cluster, 600, timeline.moments) } : null;
    },
  };
  const ctx: DragContext = { day, entries, liveNow: liveNowOf(entries, now) };
  return { drawn, ctx, timeline };
}

function plan(entries: DisplayEntry[], press: EdgePress, now?: number) {
  const { drawn, ctx } = drawnOf(entries, now);
  return { plan: planEdgeDrag(press, ctx, drawn)!, ctx };
}

/** The pointer moved by `dy` px (negative: up) from where the drag began. */
function pointer(p: EdgeDrag, dy: number): Pointer {
  const offsetSec = offsetSeconds(p, 500, 500 + dy);
  const toward = p.edge === "top" ? -dy : dy;
  return { offsetSec, travelPx: Math.max(0, toward), scale: dy < 0 ? p.scaleUp : p.scaleDown };
}

describe("dragging an edge", () => {
  it("the end of a lone 10:00–11:00 entry dragged up 30 px moves 15 minutes and adjusts the boundary", () => {
    const { plan: p, ctx } = plan(spans("10:00-11:00"), { id: 1, edge: "top", solo: false });
    // the card (60 min on 120 px) drags at 30 s/px into the entry; the 13 h above it to midnight as well
    expect([p.scaleDown, p.scaleUp]).toEqual([30, 30]);
    const commit = dropEdge(p, pointer(p, -30), ctx)!;
    expect(clock(commit.time)).toBe("11:15:00");
    expect(edgeRequest(p, commit.time, DAY)).toEqual({
      method: "adjustBoundary",
      body: { entry_id: 1, boundary: "end", new_time: new Date(at("11:15")).toISOString(), selected_date: DAY },
    });
  });

  it("a drop worth less than a second sends nothing; a click (no movement) neither", () => {
    const { plan: p, ctx } = plan(spans("10:00-11:00"), { id: 1, edge: "top", solo: false });
    expect(dropEdge(p, { offsetSec: 0.4, travelPx: 0, scale: 30 }, ctx)).toBeNull();
    expect(dropEdge(p, pointer(p, 0), ctx)).toBeNull();
  });

  it("snaps within 6 px of the scale to another boundary, the earlier one at equal distance", () => {
    // at 30 s/px the snap distance is 180 s
    expect(snapTime(at("12:00:02"), [at("12:00"), at("14:00")], 180_000)).toBe(at("12:00"));
    expect(snapTime(at("12:00:02"), [at("12:00:04"), at("12:00")], 180_000)).toBe(at("12:00"));
    expect(snapTime(at("12:10"), [at("12:00")], 180_000)).toBe(at("12:10"));
  });

  it("stops at the current whole second when pulled above the now line", () => {
    const now = at("15:00:07") + 400;
    const entries = displayEntries([entry(at("13:00"), at("14:00"), { id: 1 })], day, now);
    const { plan: p, ctx } = plan(entries, { id: 1, edge: "top", solo: false }, now);
    expect(clock(previewEdge(p, pointer(p, -600), ctx))).toBe("15:00:07");
    expect(dropEdge(p, pointer(p, -600), ctx)!.time).toBe(at("15:00:07"));
  });

  it("closes a whole gap when pulled across it: the end becomes the start of the entry above", () => {
    const { plan: p, ctx } = plan(spans("08:00-09:00", "11:00-12:00"), { id: 1, edge: "top", solo: false });
    expect(p.facingGap).toMatchObject({ id: "gap-1-2", heightPx: 240 });
    // 200 px up does not cross the 240 px gap; 240 px does, whatever time the scale gives
    expect(dropEdge(p, pointer(p, -200), ctx)!.closedGap).toBe(false);
    expect(dropEdge(p, pointer(p, -240), ctx)).toEqual({ time: at("11:00"), closedGap: true });
  });

  it("a start dragged down never goes below the end of the entry below (linked) or the day's start", () => {
    const { plan: p, ctx } = plan(spans("07:00-08:00", "09:00-10:00"), { id: 2, edge: "bottom", solo: false });
    expect(clock(dropEdge(p, pointer(p, 150), ctx)!.time)).toBe("08:00:00");
    const { plan: alone, ctx: c2 } = plan(spans("01:00-02:00"), { id: 1, edge: "bottom", solo: true });
    expect(clock(dropEdge(alone, pointer(alone, 5000), c2)!.time)).toBe("00:00:00");
  });

  it("with 5 other entries across 14:00–15:00 a solo end dragged from 13:00 to 16:00 stops at 14:00", () => {
    const entries = spans("12:00-13:00", "14:00-15:00", "14:00-15:00", "14:00-15:00", "14:00-15:00", "13:30-15:00");
    const others = entries.filter((e) => e.id !== 1).map((e) => ({ start: e.start, end: e.end }));
    expect(clock(clampToOverlapLimit(others, at("12:00"), at("16:00")))).toBe("14:00:00");
    // touching entries do not overlap: four others and this one make five at most
    expect(clock(clampToOverlapLimit(others.slice(1), at("12:00"), at("16:00")))).toBe("16:00:00");
    // a start moved earlier stops at the end of the stretch below it
    expect(clock(clampToOverlapLimit(others, at("17:00"), at("13:00")))).toBe("15:00:00");
    // a running entry counts up to just past the farther time
    expect(clock(clampToOverlapLimit([...others.slice(1), { start: at("13:45"), end: null }], at("12:00"), at("16:00")))).toBe("14:00:00");
  });

  it("the linked boundary of 09:00–10:00 and 10:00–10:00:01 does not move up: the upper gives up no second", () => {
    const entries = spans("09:00-10:00", "10:00-10:00:01");
    const { plan: p, ctx } = plan(entries, { id: 1, edge: "top", solo: false });
    expect(p.partner?.id).toBe(2);
    expect(previewEdge(p, pointer(p, -50), ctx)).toBe(at("10:00"));
    expect(dropEdge(p, pointer(p, -50), ctx)).toBeNull();
    // down it moves both: the lower entry's end and the upper one's start
    const down = dropEdge(p, pointer(p, 20), ctx)!;
    expect(clock(down.time)).toBe("09:50:00");
    const moved = applyEdgeDrop(entries.map((e) => e.entry), p, down.time);
    expect(moved.map((e) => [clock(Date.parse(e.start_time)), clock(Date.parse(e.end_time!))])).toEqual([
      ["09:00:00", "09:50:00"],
      ["09:50:00", "10:00:01"],
    ]);
    expect(edgeRequest(p, down.time, DAY).body).toMatchObject({ entry_id: 1, boundary: "end" });
  });

  it("a shared boundary dragged from the upper entry's start is still sent as the lower entry's end", () => {
    const { plan: p, ctx } = plan(spans("09:00-10:00", "10:00-11:00"), { id: 2, edge: "bottom", solo: false });
    const commit = dropEdge(p, pointer(p, -20), ctx)!;
    expect(edgeRequest(p, commit.time, DAY).body).toMatchObject({ entry_id: 1, boundary: "end" });
  });

  it("a solo drop updates the entry and sends the unmoved time exactly as received", () => {
    const yesterday = "2024-01-09";
    const crossing = entry(at("22:00", yesterday) + 250, at("01:00"), { id: 4, activity_id: 6 });
    const clipped = { ...crossing, start_time: new Date(day.start).toISOString(), full_start_time: crossing.start_time, full_end_time: crossing.end_time };
    const entries = displayEntries([clipped], day, at("12:00"));
    const { plan: p, ctx } = plan(entries, { id: 4, edge: "top", solo: true }, at("12:00"));
    const commit = dropEdge(p, pointer(p, -10), ctx)!;
    const request = edgeRequest(p, commit.time, DAY);
    expect(request).toEqual({
      method: "updateEntry",
      body: { entry_id: 4, activity_id: 6, start_time: crossing.start_time, end_time: new Date(commit.time).toISOString() },
    });
    // a running entry's start alone: no end in the body
    const running = displayEntries([entry(at("09:00"), null, { id: 5, activity_id: 2 })], day, at("12:00"));
    const { plan: r, ctx: rc } = plan(running, { id: 5, edge: "bottom", solo: true }, at("12:00"));
    expect(Object.keys(edgeRequest(r, dropEdge(r, pointer(r, -20), rc)!.time, DAY).body)).toEqual(["entry_id", "activity_id", "start_time"]);
  });

  it("a solo cluster member drags by its own scale into it and by the touching neighbour's away from it", () => {
    const entries = spans("09:00-11:00", "10:00-12:00", "11:00-13:00");
    const { drawn, ctx } = drawnOf(entries);
    const p = planEdgeDrag({ id: 1, edge: "top", solo: true }, ctx, drawn)!;
    const layout = drawn.clusterOf(1)!.layout;
    expect(p.scaleDown).toBeCloseTo(7200 / layout.heightOf(1));
    expect(p.scaleUp).toBeCloseTo(7200 / layout.heightOf(3));
  });
});

describe("dragging a join", () => {
  it("two ends and one start at 12:00 dragged to 12:10 move together in one request", () => {
    const entries = spans("10:00-12:00", "11:00-12:00", "12:00-13:00");
    const { drawn, ctx, timeline } = drawnOf(entries);
    const join = timeline.items.find((i) => i.type === "join");
    if (join?.type !== "join") throw new Error("no join");
    const p = planJoinDrag(join, drawn);
    const offset = Math.round(600 / p.scaleUp);
    const t = dropJoin(p, { offsetSec: offsetSeconds(p, 500, 500 - offset), scale: p.scaleUp }, ctx)!;
    expect(Math.abs(t - at("12:10"))).toBeLessThan(p.scaleUp * 1000);
    const body = joinRequest(p, at("12:10"));
    expect(body.at).toBe(new Date(at("12:10")).toISOString());
    expect(body.edges).toEqual([
      { entry_id: 1, edge: "end" },
      { entry_id: 2, edge: "end" },
      { entry_id: 3, edge: "start" },
    ]);
    // pulled far down it stops a second after the latest start of the entries ending there
    expect(clock(dropJoin(p, { offsetSec: -100_000, scale: 0 }, ctx)!)).toBe("11:00:01");
    expect(dropJoin(p, { offsetSec: 0.5, scale: 0 }, ctx)).toBeNull();
  });

  it("snaps to other entries' boundaries, never to its own entries'", () => {
    // the join at 12:00 of 1 (ends) and 2 (starts); entry 3 ends at 12:20 beside them
    const entries = spans("10:00-12:00", "12:00-14:00", "11:00-12:20");
    const { drawn, ctx } = drawnOf(entries);
    const p = planJoinDrag({ at: at("12:00"), ends: [entries[0]], starts: [entries[1]] }, drawn);
    // 12:18 is 2 minutes from entry 3's end: it takes it (within 6 px at 30 s/px)
    expect(clock(previewJoin(p, { offsetSec: 18 * 60, scale: 30 }, ctx))).toBe("12:20:00");
    // 10:02 lies 2 minutes from the start of entry 1, one of its own: no snap
    expect(clock(previewJoin(p, { offsetSec: -118 * 60, scale: 30 }, ctx))).toBe("10:02:00");
  });
});
