import { describe, expect, it } from "vitest";
import { DAY, at, entry, spans } from "../testEntries";
import { dayWindow, displayEntries, HOUR_MS } from "./display";
import { buildTimeline, coveredMs, type TimelineItem } from "./items";
import {
  cardForm,
  createLayoutCache,
  gapHeight,
  laneWidth,
  layoutCluster,
  minCardHeight,
  singleEntryHeight,
  spineText,
  tagRows,
} from "./geometry";
import { activityColours, cardBackground, cardTint } from "./colours";
import { chipRowForm, dayTotalText, hiddenText, lengthWithSeconds, lengthWithoutSeconds } from "./texts";
import type { Activity, Area } from "@/foundation/api/records";

const day = dayWindow(DAY);
const clock = (t: number) => new Date(t).toTimeString().slice(0, 8);
const shape = (items: TimelineItem[]) =>
  items.map((i) => {
    switch (i.type) {
      case "entry":
        return `entry ${i.entry.id}`;
      case "gap":
        return `${i.id} ${clock(i.start)}-${clock(i.end)}${i.closed ? " closed" : ""}`;
      case "shared-boundary":
        return i.id;
      case "join":
        return `join ${clock(i.at)} ends ${i.ends.map((e) => e.id)} starts ${i.starts.map((e) => e.id)}`;
      case "parallel":
        return `parallel ${i.cluster.lanes.map((l) => l.map((e) => e.id).join("+")).join(" | ")}`;
      case "filtered":
        return `hidden ${i.count} ${i.durationMs / 60_000}m`;
    }
  });

describe("display entries", () => {
  const yesterday = "2024-01-09";
  it.each([
    {
      what: "an entry ending exactly at 00:00 stays on its own day only",
      list: [entry(at("22:00", yesterday), at("00:00"), { id: 7 })],
      key: DAY,
      now: at("12:00"),
      shown: [],
    },
    {
      what: "... where it is clipped to 23:59:59.999",
      list: [entry(at("22:00", yesterday), at("00:00"), { id: 7 })],
      key: yesterday,
      now: at("12:00"),
      shown: [[7, "22:00:00", "23:59:59", false]],
    },
    {
      what: "a running entry begun yesterday at 23:00 is drawn from 00:00 to now today",
      list: [entry(at("23:00", yesterday), null, { id: 8 })],
      key: DAY,
      now: at("09:30:05"),
      shown: [[8, "00:00:00", "09:30:05", true]],
    },
    {
      what: "... and up to the end of yesterday on yesterday",
      list: [entry(at("23:00", yesterday), null, { id: 8 })],
      key: yesterday,
      now: at("09:30:05"),
      shown: [[8, "23:00:00", "23:59:59", true]],
    },
    {
      what: "an entry without an end that is not running is one hour long; repeated ids count once",
      list: [entry(at("10:00"), null, { id: 9, is_active: false }), entry(at("15:00"), at("16:00"), { id: 9 })],
      key: DAY,
      now: at("18:00"),
      shown: [[9, "10:00:00", "11:00:00", false]],
    },
  ])("$what", ({ list, key, now, shown }) => {
    const got = displayEntries(list, dayWindow(key), now).map((d) => [d.id, clock(d.start), clock(d.end), d.running]);
    expect(got).toEqual(shown);
  });

  it("a running entry reaches the latest of now, the finished ends and its own live end", () => {
    const list = [entry(at("10:00"), null, { id: 1 }), entry(at("08:00"), at("12:00"), { id: 2 })];
    // the finished entry's end lies after now (clocks of two devices differ): the running one reaches it
    expect(displayEntries(list, day, at("11:00")).find((d) => d.id === 1)!.end).toBe(at("12:00"));
    // a start stamped 3 s ahead of this clock, first seen 10 s ago, has run 10 s
    const ahead = [entry(at("11:00:03"), null, { id: 3 })];
    const shown = displayEntries(ahead, day, at("11:00"), () => at("10:59:50"));
    expect(shown[0].end - shown[0].start).toBe(10_000);
  });
});

describe("timeline items", () => {
  it.each([
    {
      what: "two touching entries share a boundary, with no gap between them",
      entries: spans("09:00-10:00", "10:00-11:00"),
      shape: ["gap-trailing 11:00:00-23:59:59", "entry 2", "shared-1-2", "entry 1", "gap-leading 00:00:00-09:00:00"],
    },
    {
      what: "overlapping entries form one cluster; a third goes to the lane whose last member ends at its start",
      entries: spans("09:00-11:00", "10:00-12:00", "11:00-12:30"),
      shape: ["gap-trailing 12:30:00-23:59:59", "parallel 1+3 | 2", "gap-leading 00:00:00-09:00:00"],
    },
    {
      what: "a gap between entries carries both ids",
      entries: spans("08:00-09:00", "11:00-12:00"),
      shape: ["gap-trailing 12:00:00-23:59:59", "entry 2", "gap-1-2 09:00:00-11:00:00", "entry 1", "gap-leading 00:00:00-08:00:00"],
    },
    {
      what: "two ends and one start at one moment make a join",
      entries: spans("10:00-12:00", "11:00-12:00", "12:00-13:00"),
      shape: ["gap-trailing 13:00:00-23:59:59", "entry 3", "join 12:00:00 ends 1,2 starts 3", "parallel 1 | 2", "gap-leading 00:00:00-10:00:00"],
    },
  ])("$what", ({ entries, shape: expected }) => {
    expect(shape(buildTimeline({ entries, day, now: at("23:59:59.999") }).items)).toEqual(expected);
  });

  it("today's trailing gap runs to now; a running entry leaves none, an empty stretch under a second none", () => {
    const today = [entry(at("09:00"), at("10:00"), { id: 1 })];
    const items = buildTimeline({ entries: displayEntries(today, day, at("14:00")), day, now: at("14:00") }).items;
    expect(shape(items)[0]).toBe("gap-trailing 10:00:00-14:00:00");
    const running = [entry(at("09:00"), null, { id: 1 })];
    expect(shape(buildTimeline({ entries: displayEntries(running, day, at("14:00")), day, now: at("14:00") }).items)).toEqual([
      "entry 1",
      "gap-leading 00:00:00-09:00:00",
    ]);
    const fromMidnight = spans("00:00-10:00");
    expect(shape(buildTimeline({ entries: fromMidnight, day, now: at("10:00:00") + 500 }).items)).toEqual(["entry 1"]);
  });

  it("a future day has no trailing gap", () => {
    const future = displayEntries([entry(at("09:00"), at("10:00"))], day, at("09:00", "2024-01-08"));
    const items = buildTimeline({ entries: future, day, now: at("09:00", "2024-01-08") }).items;
    expect(items.some((i) => i.type === "gap" && i.kind === "trailing")).toBe(false);
  });

  it("with a tag filter, runs of hidden entries between matches become one item", () => {
    const entries = spans("08:00-09:00", "09:00-09:10", "09:30-09:45", "10:00-10:20", "11:00-12:00", "13:00-14:00");
    const matches = (e: { id: number }) => e.id === 1 || e.id === 5;
    expect(shape(buildTimeline({ entries, day, now: at("23:00"), matches }).items)).toEqual([
      "entry 5",
      "hidden 3 45m",
      "entry 1",
    ]);
  });

  it("a boundary between a cluster and a single entry above belongs to the cluster", () => {
    const entries = spans("09:00-11:00", "10:00-12:00", "12:00-13:00");
    const t = buildTimeline({ entries, day, now: at("23:00") });
    const cluster = t.items.find((i) => i.type === "parallel");
    expect(cluster?.type === "parallel" && [cluster.boundaryAbove?.top.id, cluster.boundaryAbove?.bottom.id]).toEqual([3, 2]);
    expect(cluster?.type === "parallel" && cluster.boundaryAboveAt).toEqual([0, 1]);
    expect(t.edges.get(2)?.sharedTop).toBe(true);
    expect(t.edges.get(3)?.sharedBottom).toBe(true);
    expect(t.items.some((i) => i.type === "shared-boundary")).toBe(false);
  });

  it("lanes: the order drawing most time wins; during a drag lanes keep their drag-start places", () => {
    const entries = spans("09:00-10:00", "09:00-13:00", "11:00-12:00");
    const free = buildTimeline({ entries, day, now: at("23:00") }).clusters[0];
    // the long entry's lane goes where the short ones can widen into the free lane beside them
    expect(free.lanes.map((l) => l.map((e) => e.id))).toEqual([[2], [1, 3]]);
    const dragging = buildTimeline({ entries, day, now: at("23:00"), preferredLanes: new Map([[1, 0], [3, 0], [2, 1]]) });
    expect(dragging.clusters[0].lanes.map((l) => l.map((e) => e.id))).toEqual([[1, 3], [2]]);
  });

  it("a member widens into a free lane beside it", () => {
    const entries = spans("09:00-12:00", "09:30-10:30", "11:00-11:30", "09:15-09:45");
    const c = buildTimeline({ entries, day, now: at("23:00") }).clusters[0];
    const lanes = c.lanes.map((l) => l.map((e) => e.id));
    // equal totals: the order whose second lane draws more (3 then widens left, under 2's lane)
    expect(lanes).toEqual([[1], [2], [4, 3]]);
    expect(c.spans.get(3)).toEqual({ first: 1, last: 2 });
    expect(c.spans.get(4)).toEqual({ first: 2, last: 2 });
  });

  it("a gap that a drag closed to nothing stays drawn while it lasts", () => {
    const entries = spans("08:00-09:00", "09:00-10:00");
    const t = buildTimeline({ entries, day, now: at("23:00"), facingGapId: "gap-1-2" });
    expect(shape(t.items).slice(1, 4)).toEqual(["entry 2", "gap-1-2 09:00:00-09:00:00 closed", "entry 1"]);
  });

  it("counts parallel time once in the day total", () => {
    expect(coveredMs(spans("09:00-11:00", "10:00-12:00", "13:00-13:30"))).toBe(3.5 * HOUR_MS);
    expect(dayTotalText(3.5 * HOUR_MS + 29_000)).toBe("3h 30m");
  });
});

describe("geometry", () => {
  const tags = (...names: string[]) => names.map((name, i) => ({ tag_id: i, name, color: "#000" }));
  it.each([
    ["20 minutes without a note", entry(at("09:00"), at("09:20")), 90],
    ["two hours", entry(at("09:00"), at("11:00")), 240],
    ["20 minutes with a note", entry(at("09:00"), at("09:20"), { note: "Call" }), 116],
    ["31 minutes", entry(at("09:00"), at("09:31")), 90],
    ["50 minutes", entry(at("09:00"), at("09:50")), 100],
    // chips of 24 + 6.5 × 12 = 102 px: two per row over 400 − 122 = 278 px, so three rows for five
    ["five tags", entry(at("09:00"), at("09:20"), { tags: tags(...Array(5).fill("abcdefghijkl")) }), 116 + 2 * 23],
  ])("a single card of %s is %i px", (_what, e, px) => {
    const [d] = displayEntries([e], day, at("23:00"));
    expect(singleEntryHeight(d, 400)).toBe(px);
  });

  it("tag chips, card forms and spine texts by size", () => {
    expect(tagRows(["a", "b", "c"], 90)).toBe(2); // 30.5 px each
    expect(tagRows(["x"], Number.NaN)).toBe(1);
    expect(minCardHeight(entry(0, 1, { tags: tags("abcdefghijklmnopqrst", "b") }), 120, "spine")).toBe(116);
    expect([129, 130, 269, 270, 0, Number.NaN].map(cardForm)).toEqual(["spine", "stacked", "stacked", "full", "full", "full"]);
    expect([119, 120, 199, 200].map(spineText)).toEqual(["bare", "name", "name", "full"]);
    expect(laneWidth(400, 3, 2)).toBeCloseTo((400 - 8) / 3 * 2 + 4);
    expect(gapHeight(5 * 60_000)).toBe(90);
    expect(gapHeight(2 * HOUR_MS)).toBe(240);
  });

  it("a cluster gives each member its least height and each empty stretch 40 px", () => {
    const t = buildTimeline({ entries: spans("09:00-11:00", "10:00-12:00", "11:00-11:10"), day, now: at("23:00") });
    const c = t.clusters[0];
    const layout = layoutCluster(c, 600, t.moments);
    expect(c.lanes.map((l) => l.map((e) => e.id))).toEqual([[1, 3], [2]]);
    for (const m of c.members) expect(layout.heightOf(m.id)).toBeGreaterThanOrEqual(90 - 0.001);
    const gapAbove3 = layout.measures.get(3)!;
    expect(gapAbove3.aboveMs).toBe(50 * 60_000);
    expect(gapAbove3.abovePx).toBeGreaterThanOrEqual(40 - 0.001);
    // 1 and 3 touch at 11:00 in their lane: no room is made for a stretch of no length
    expect(layout.yOf(at("11:00")) - layout.yOf(at("11:10"))).toBeCloseTo(layout.heightOf(3));
    expect(layout.yOf(at("12:00"))).toBe(0);
    expect(layout.yOf(at("09:00"))).toBeCloseTo(layout.total);
  });

  it("keeps at most 64 layouts, under a signature of width, moments and members", () => {
    const cache = createLayoutCache();
    const t = buildTimeline({ entries: spans("09:00-11:00", "10:00-12:00"), day, now: at("23:00") });
    const a = cache.get(t.clusters[0], 600.2, t.moments);
    expect(cache.get(t.clusters[0], 599.8, t.moments)).toBe(a);
    for (let w = 0; w < 70; w++) cache.get(t.clusters[0], 1000 + w, t.moments);
    expect(cache.size).toBeLessThanOrEqual(64);
  });
});

describe("card colours", () => {
  const areas: Area[] = [
    { id: 1, name: "Work", color: "#3b82f6" },
    { id: 2, name: "Health", color: "#10b981" },
  ];
  const activity = (extra: Partial<Activity>): Activity =>
    ({ id: 4, name: "A", icon: null, icon_color: null, use_own_color: false, parent_id: null, order: 0, trackable: true, assignments: [], goal: null, ...extra }) as Activity;
  const share = (category_id: number) => ({ category_id, category_name: "", percentage: 50 });

  it.each([
    ["categories in the order of the assignments, missing ones skipped", activity({ assignments: [share(2), share(9), share(1)] }), ["#10b981", "#3b82f6"]],
    ["its own colour when it uses it", activity({ use_own_color: true, icon_color: "#ff0000", assignments: [share(1)] }), ["#ff0000"]],
    ["its own colour without category colours", activity({ icon_color: "#00ff00" }), ["#00ff00"]],
    ["the palette colour of its id otherwise", activity({ id: 34 }), ["#1e40af"]],
  ])("%s", (_what, a, colours) => expect(activityColours(a, areas)).toEqual(colours));

  it("tints for the theme and draws several colours as a gradient", () => {
    expect(cardTint("#3b82f6", "light")).toBe("#e7effe"); // c + (255 − c) × 0.875
    expect(cardTint("#3b82f6", "dark")).toBe("#212f56"); // 0.2 c + 0.8 × #1a1a2e
    expect(cardBackground(activity({ assignments: [share(1), share(2)] }), areas, "light").style.background).toBe(
      "linear-gradient(135deg, #e7effe, #e1f6ef)",
    );
    expect(cardBackground(undefined, areas, "dark").style.background).toBe("#1e1e36");
  });
});

describe("texts", () => {
  it.each([
    [3_903_000, "1h 5m 3s", "1h 5m"],
    [303_000, "5m 3s", "5m"],
    [3_000, "0m 3s", "0m"],
  ])("%i ms reads %s, or %s without seconds", (ms, withSeconds, without) => {
    expect(lengthWithSeconds(ms)).toBe(withSeconds);
    expect(lengthWithoutSeconds(ms)).toBe(without);
  });

  it("hidden entries and chip rows", () => {
    expect(hiddenText(3, 45 * 60_000)).toBe("3 entries hidden by the tag filter · 45m");
    expect(hiddenText(1, 125 * 60_000)).toBe("1 entry hidden by the tag filter · 2h 5m");
    // three pieces: wide 68 + 2 × 74 = 216, wide tight 68 + 2 × 56 = 180, narrow tight 52 + 2 × 42 = 136
    expect([300, 200, 150, 100, 0].map((w) => chipRowForm(3, w))).toEqual(["wide", "wide-tight", "narrow-tight", "narrow-tight", "wide"]);
    expect(chipRowForm(3, 170, true)).toBe("narrow"); // 52 + 2 × 56 = 164
  });
});
