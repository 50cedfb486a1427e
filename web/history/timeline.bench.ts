// Speed of the day timeline's layout core: `npx vitest bench --run history/` in web/ (medians in the
// table). A day of 200 entries from the list to its items and cluster layouts, the same day's preview
// during a drag (the dragged entries moved, lanes kept), and the layout of a cluster in 5 lanes.
import { bench, describe } from "vitest";
import { DAY, at, entry } from "./testEntries";
import { dayWindow, displayEntries, type DisplayEntry } from "./timeline/display";
import { buildTimeline } from "./timeline/items";
import { createLayoutCache, layoutCluster } from "./timeline/geometry";
import { movedEntries, type EdgeDrag } from "./drag/dragMath";

const day = dayWindow(DAY);
const now = at("23:59:59");

/** 200 entries over the day: mostly one after another, every tenth beside the one before. */
function busyDay() {
  const list = [];
  let t = at("00:10");
  for (let i = 0; i < 200; i++) {
    const parallel = i % 10 === 9;
    const start = parallel ? t - 4 * 60_000 : t;
    const end = start + 5 * 60_000;
    list.push(entry(start, end, { id: i + 1, activity_id: 1 + (i % 6), note: i % 7 === 0 ? "note" : "", tags: i % 5 === 0 ? [{ tag_id: 1, name: "deep-work", color: "#8b5cf6" }] : [] }));
    if (!parallel) t = end + (i % 3 === 0 ? 0 : 2 * 60_000);
  }
  return list.reverse();
}

function fiveLanes(): DisplayEntry[] {
  const list = [];
  for (let lane = 0; lane < 5; lane++) {
    for (let k = 0; k < 6; k++) {
      const start = at("09:00") + lane * 7 * 60_000 + k * 40 * 60_000;
      list.push(entry(start, start + 35 * 60_000, { id: lane * 10 + k + 1 }));
    }
  }
  return displayEntries(list, day, now);
}

describe("day timeline layout", () => {
  const list = busyDay();
  const cache = createLayoutCache();

  bench("a 200-entry day: display entries, items and cluster layouts (cold)", () => {
    const t = buildTimeline({ entries: displayEntries(list, day, now), day, now });
    for (const c of t.clusters) if (c.members.length > 1) layoutCluster(c, 720, t.moments);
  });

  bench("a 200-entry day: display entries, items and cached cluster layouts", () => {
    const t = buildTimeline({ entries: displayEntries(list, day, now), day, now });
    for (const c of t.clusters) if (c.members.length > 1) cache.get(c, 720, t.moments);
  });

  const shown = displayEntries(list, day, now);
  const base = buildTimeline({ entries: shown, day, now });
  const target = shown[100];
  const plan = { kind: "edge", entry: target, edge: "top", solo: false, partner: null, previous: null, next: null, facingGap: null, scaleUp: 1, scaleDown: 1 } as EdgeDrag;
  let step = 0;
  bench("a 200-entry day: one drag preview (moved entries, items, layouts)", () => {
    step = (step + 1) % 60;
    const entries = movedEntries(shown, plan, target.end - step * 1000);
    const t = buildTimeline({ entries, day, now, preferredLanes: base.laneOf });
    for (const c of t.clusters) if (c.members.length > 1) cache.get(c, 720, t.moments);
  });

  const cluster = fiveLanes();
  bench("a cluster in 5 lanes (30 entries): items and layout", () => {
    const t = buildTimeline({ entries: cluster, day, now });
    layoutCluster(t.clusters[0], 720, t.moments);
  });
});
