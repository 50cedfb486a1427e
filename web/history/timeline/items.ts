// The day's display entries as timeline items, top (latest) first: entries, clusters of parallel entries
// in lanes, gaps, the boundaries two entries share and the joins where several meet. Pure.
import type { DayWindow, DisplayEntry } from "./display";

export interface Boundary {
  /** The entry that starts at the moment (drawn above). */
  top: DisplayEntry;
  /** The entry that ends at the moment (drawn below). */
  bottom: DisplayEntry;
}

export interface Join {
  at: number;
  ends: DisplayEntry[];
  starts: DisplayEntry[];
}

export interface Cluster {
  start: number;
  end: number;
  /** By start, ties by later end first. */
  members: DisplayEntry[];
  /** Lanes from left to right; each in start order. */
  lanes: DisplayEntry[][];
  /** Lanes each member covers (its own lane first), after spanning; empty for a cluster of one. */
  spans: Map<number, { first: number; last: number }>;
  /** Each member's lane; empty for a cluster of one. */
  laneOf: Map<number, number>;
}

export type TimelineItem =
  | { type: "entry"; id: string; entry: DisplayEntry }
  | {
      type: "gap";
      id: string;
      kind?: "trailing" | "leading";
      start: number;
      end: number;
      duration: number;
      durationMs: number;
      startISO?: string;
      endISO?: string;
      /** A gap a drag has closed to nothing; still drawn while the drag lasts. */
      closed?: boolean;
    }
  | ({ type: "shared-boundary"; id: string } & Boundary)
  | ({ type: "join"; id: string } & Join)
  | {
      type: "parallel";
      id: string;
      cluster: Cluster;
      boundaryAbove?: Boundary;
      boundaryBelow?: Boundary;
      /** Horizontal span (fractions of the row) of the neighbour's lane within its own cluster. */
      boundaryAboveAt?: [number, number];
      boundaryBelowAt?: [number, number];
      joins: Join[];
    }
  | { type: "filtered"; id: string; count: number; durationMs: number };

export type GapItem = Extract<TimelineItem, { type: "gap" }>;

export interface EdgeInfo {
  sharedTop: boolean;
  sharedBottom: boolean;
  joinTop: boolean;
  joinBottom: boolean;
}

export interface TimelineInput {
  entries: readonly DisplayEntry[];
  day: DayWindow;
  now: number;
  /** Present while a tag filter is active: whether an entry matches it. */
  matches?: ((entry: DisplayEntry) => boolean) | null;
  /** During a drag: each member's lane at the drag's start. */
  preferredLanes?: ReadonlyMap<number, number> | null;
  /** During a drag: the id of the gap that faced the dragged edge at its start. */
  facingGapId?: string | null;
}

export interface Timeline {
  items: TimelineItem[];
  clusters: Cluster[];
  /** Each entry's lane (0 for single entries). */
  laneOf: Map<number, number>;
  edges: Map<number, EdgeInfo>;
  /** Every join and boundary moment of the day. */
  moments: number[];
}

const durationOf = (e: DisplayEntry) => e.end - e.start;
const overlaps = (a: { start: number; end: number }, b: { start: number; end: number }) => a.start < b.end && b.start < a.end;

/** Display entries by start, latest first, the running ones ahead of all others. */
export function drawingOrder(entries: readonly DisplayEntry[]): DisplayEntry[] {
  const byStart = [...entries].sort((a, b) => b.start - a.start);
  return [...byStart.filter((e) => e.running), ...byStart.filter((e) => !e.running)];
}

/** Runs of entries that overlap in time (touching entries are apart), earliest first. */
export function clustersOf(entries: readonly DisplayEntry[]): { start: number; end: number; members: DisplayEntry[] }[] {
  const sorted = [...entries].sort((a, b) => a.start - b.start || b.end - a.end);
  const out: { start: number; end: number; members: DisplayEntry[] }[] = [];
  for (const e of sorted) {
    const current = out[out.length - 1];
    if (current && e.start < current.end) {
      current.members.push(e);
      if (e.end > current.end) current.end = e.end;
    } else out.push({ start: e.start, end: e.end, members: [e] });
  }
  return out;
}

/** Members into lanes that hold no overlapping members. */
export function assignLanes(members: readonly DisplayEntry[], preferred?: ReadonlyMap<number, number> | null): DisplayEntry[][] {
  const lanes: DisplayEntry[][] = [];
  const lastEnd = (lane: DisplayEntry[]) => lane[lane.length - 1]?.end ?? -Infinity;
  for (const m of members) {
    const want = preferred?.get(m.id);
    if (want !== undefined) {
      while (lanes.length <= want) lanes.push([]);
      if (lanes[want].length === 0 || lastEnd(lanes[want]) <= m.start) {
        lanes[want].push(m);
        continue;
      }
    }
    let lane = lanes.find((l) => l.length > 0 && lastEnd(l) === m.start);
    lane ??= lanes.find((l) => l.length === 0 || lastEnd(l) <= m.start);
    if (lane) lane.push(m);
    else lanes.push([m]);
  }
  return lanes.filter((l) => l.length > 0);
}

/**
 * Widens members into free lanes beside them: first to the right for all members in lane order, then
 * to the left. Gives each member's covered lanes.
 */
export function spanLanes(lanes: readonly DisplayEntry[][]): Map<number, { first: number; last: number }> {
  const occupied: DisplayEntry[][] = lanes.map((l) => [...l]);
  const spans = new Map<number, { first: number; last: number }>();
  lanes.forEach((lane, i) => lane.forEach((m) => spans.set(m.id, { first: i, last: i })));
  const free = (lane: number, m: DisplayEntry) => !occupied[lane].some((o) => o !== m && overlaps(o, m));
  for (const dir of [1, -1] as const) {
    lanes.forEach((lane) =>
      lane.forEach((m) => {
        const span = spans.get(m.id)!;
        for (;;) {
          const next = dir === 1 ? span.last + 1 : span.first - 1;
          if (next < 0 || next >= lanes.length || !free(next, m)) break;
          occupied[next].push(m);
          if (dir === 1) span.last = next;
          else span.first = next;
        }
      }),
    );
  }
  return spans;
}

/** Drawn duration of each lane: the members covering it, spanning ones included. */
function laneDurations(lanes: readonly DisplayEntry[][], spans: Map<number, { first: number; last: number }>): number[] {
  const out = lanes.map(() => 0);
  for (const lane of lanes) {
    for (const m of lane) {
      const s = spans.get(m.id)!;
      for (let i = s.first; i <= s.last; i++) out[i] += durationOf(m);
    }
  }
  return out;
}

function better(a: number[], b: number[]): boolean {
  const total = (x: number[]) => x.reduce((s, v) => s + v, 0);
  const ta = total(a);
  const tb = total(b);
  if (ta !== tb) return ta > tb;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return a[i] > b[i];
  return false;
}

/** The lane order that draws most time after spanning: the found order and each one-lane move of it. */
export function orderLanes(lanes: DisplayEntry[][]): DisplayEntry[][] {
  if (lanes.length < 2) return lanes;
  let best = lanes;
  let bestScore = laneDurations(lanes, spanLanes(lanes));
  for (let from = 0; from < lanes.length; from++) {
    for (let to = 0; to < lanes.length; to++) {
      if (to === from) continue;
      const moved = [...lanes];
      const [lane] = moved.splice(from, 1);
      moved.splice(to, 0, lane);
      const score = laneDurations(moved, spanLanes(moved));
      if (better(score, bestScore)) {
        best = moved;
        bestScore = score;
      }
    }
  }
  return best;
}

// A cluster of one entry has no lanes to keep apart: it is never read through these (and building two
// maps for each of a day's many single entries was most of the cost of a layout).
const NO_SPANS = new Map<number, { first: number; last: number }>();
const NO_LANES = new Map<number, number>();

function buildCluster(
  raw: { start: number; end: number; members: DisplayEntry[] },
  preferred: ReadonlyMap<number, number> | null | undefined,
): Cluster {
  const { start, end, members } = raw;
  if (members.length === 1) return { start, end, members, lanes: [members], spans: NO_SPANS, laneOf: NO_LANES };
  let lanes = assignLanes(raw.members, preferred);
  if (preferred) {
    // During a drag lanes keep the order they had when it began.
    const rank = (lane: DisplayEntry[]) => {
      const had = lane.find((m) => preferred.has(m.id));
      return had ? preferred.get(had.id)! : Infinity;
    };
    lanes = lanes
      .map((lane, i) => ({ lane, i, r: rank(lane) }))
      .sort((a, b) => a.r - b.r || a.i - b.i)
      .map((x) => x.lane);
  } else lanes = orderLanes(lanes);
  const laneOf = new Map<number, number>();
  lanes.forEach((lane, i) => lane.forEach((m) => laneOf.set(m.id, i)));
  return { start, end, members, lanes, spans: spanLanes(lanes), laneOf };
}

/** The moments inside a cluster where some members end and others start, but not one-to-one in a lane. */
function clusterJoins(c: Cluster): Join[] {
  const moments = [...new Set(c.members.map((m) => m.start))].sort((a, b) => b - a);
  const out: Join[] = [];
  for (const at of moments) {
    const ends = c.members.filter((m) => m.end === at);
    const starts = c.members.filter((m) => m.start === at);
    if (ends.length === 0 || starts.length === 0) continue;
    if (ends.length === 1 && starts.length === 1 && c.laneOf.get(ends[0].id) === c.laneOf.get(starts[0].id)) continue;
    out.push({ at, ends, starts });
  }
  return out;
}

const laneSpanOf = (c: Cluster, id: number): [number, number] => {
  if (c.members.length === 1) return [0, 1];
  const s = c.spans.get(id)!;
  return [s.first / c.lanes.length, (s.last + 1) / c.lanes.length];
};

function edgeOf(edges: Map<number, EdgeInfo>, id: number): EdgeInfo {
  let e = edges.get(id);
  if (!e) {
    e = { sharedTop: false, sharedBottom: false, joinTop: false, joinBottom: false };
    edges.set(id, e);
  }
  return e;
}

function shareBoundary(edges: Map<number, EdgeInfo>, b: Boundary) {
  edgeOf(edges, b.bottom.id).sharedTop = true;
  edgeOf(edges, b.top.id).sharedBottom = true;
}

function markJoin(edges: Map<number, EdgeInfo>, j: Join) {
  for (const e of j.ends) edgeOf(edges, e.id).joinTop = true;
  for (const s of j.starts) edgeOf(edges, s.id).joinBottom = true;
}

const MIN_GAP_MS = 1000;

function filteredItems(order: DisplayEntry[], matches: (e: DisplayEntry) => boolean): TimelineItem[] {
  const items: TimelineItem[] = [];
  let hidden: DisplayEntry[] = [];
  let seenMatch = false;
  for (const e of order) {
    if (!matches(e)) {
      if (seenMatch) hidden.push(e);
      continue;
    }
    if (hidden.length > 0) {
      items.push({
        type: "filtered",
        id: `hidden-${hidden[0].id}-${hidden[hidden.length - 1].id}`,
        count: hidden.length,
        durationMs: hidden.reduce((s, h) => s + durationOf(h), 0),
      });
      hidden = [];
    }
    seenMatch = true;
    items.push({ type: "entry", id: String(e.id), entry: e });
  }
  return items;
}

/** The timeline of a day: items from the top, clusters, lanes and the shared and joined edges. */
export function buildTimeline(input: TimelineInput): Timeline {
  const { entries, day, now } = input;
  const edges = new Map<number, EdgeInfo>();
  const laneOf = new Map<number, number>();
  if (input.matches) {
    return {
      items: filteredItems(drawingOrder(entries), input.matches),
      clusters: [],
      laneOf,
      edges,
      moments: [],
    };
  }

  const clusters = clustersOf(entries).map((raw) => buildCluster(raw, input.preferredLanes));
  for (const c of clusters) {
    if (c.members.length === 1) laneOf.set(c.members[0].id, 0);
    else for (const [id, lane] of c.laneOf) laneOf.set(id, lane);
  }
  const items: TimelineItem[] = [];
  const moments = new Set<number>();

  if (entries.length > 0 && !entries.some((e) => e.running)) {
    const latest = Math.max(...entries.map((e) => e.end));
    const end = Math.min(now, day.end);
    if (end - latest >= MIN_GAP_MS && end > day.start) {
      const top = entries.find((e) => e.end === latest)!;
      items.push({
        type: "gap",
        id: "gap-trailing",
        kind: "trailing",
        start: latest,
        end,
        duration: Math.floor((end - latest) / 60_000),
        durationMs: end - latest,
        startISO: top.entry.end_time ?? undefined,
      });
    }
  }

  // Latest cluster first.
  for (let i = clusters.length - 1; i >= 0; i--) {
    const c = clusters[i];
    const above = clusters[i + 1];
    const below = clusters[i - 1];
    const endingAt = (x: Cluster, t: number) => x.members.filter((m) => m.end === t);
    const startingAt = (x: Cluster, t: number) => x.members.filter((m) => m.start === t);

    if (c.members.length === 1) {
      items.push({ type: "entry", id: String(c.members[0].id), entry: c.members[0] });
    } else {
      const joins = clusterJoins(c);
      let boundaryAbove: Boundary | undefined;
      let boundaryAboveAt: [number, number] | undefined;
      let boundaryBelow: Boundary | undefined;
      let boundaryBelowAt: [number, number] | undefined;
      if (above && above.start === c.end) {
        const ends = endingAt(c, c.end);
        const starts = startingAt(above, above.start);
        if (ends.length === 1 && starts.length === 1) {
          boundaryAbove = { top: starts[0], bottom: ends[0] };
          boundaryAboveAt = laneSpanOf(above, starts[0].id);
        }
      }
      if (below && below.end === c.start && below.members.length === 1) {
        const ends = endingAt(below, below.end);
        const starts = startingAt(c, c.start);
        if (ends.length === 1 && starts.length === 1) {
          boundaryBelow = { top: starts[0], bottom: ends[0] };
          boundaryBelowAt = [0, 1];
        }
      }
      for (const j of joins) {
        markJoin(edges, j);
        moments.add(j.at);
      }
      if (boundaryAbove) shareBoundary(edges, boundaryAbove);
      if (boundaryBelow) shareBoundary(edges, boundaryBelow);
      // Consecutive members of a lane that touch share that boundary too.
      const joinMoments = new Set(joins.map((j) => j.at));
      for (const lane of c.lanes) {
        for (let k = 1; k < lane.length; k++) {
          if (lane[k - 1].end === lane[k].start && !joinMoments.has(lane[k].start)) {
            shareBoundary(edges, { top: lane[k], bottom: lane[k - 1] });
            moments.add(lane[k].start);
          }
        }
      }
      const first = c.members[0];
      items.push({ type: "parallel", id: `parallel-${first.id}`, cluster: c, boundaryAbove, boundaryAboveAt, boundaryBelow, boundaryBelowAt, joins });
    }

    if (!below) continue;
    const diff = c.start - below.end;
    const lower = endingAt(below, below.end);
    const upper = startingAt(c, c.start);
    const gapId = `gap-${lower[lower.length - 1].id}-${upper[0].id}`;
    if (diff > 0 || (diff === 0 && input.facingGapId === gapId)) {
      items.push({
        type: "gap",
        id: gapId,
        start: below.end,
        end: c.start,
        duration: Math.floor(diff / 60_000),
        durationMs: diff,
        startISO: lower[lower.length - 1].entry.end_time ?? undefined,
        endISO: upper[0].entry.start_time,
        closed: diff === 0 ? true : undefined,
      });
      continue;
    }
    if (diff < 0) continue;
    moments.add(c.start);
    if (lower.length === 1 && upper.length === 1) {
      if (c.members.length === 1 && below.members.length === 1) {
        const b = { top: upper[0], bottom: lower[0] };
        shareBoundary(edges, b);
        items.push({ type: "shared-boundary", id: `shared-${b.bottom.id}-${b.top.id}`, ...b });
      }
      // otherwise the parallel cluster draws it (its boundary above or below)
    } else {
      const j = { at: c.start, ends: lower, starts: upper };
      markJoin(edges, j);
      items.push({ type: "join", id: `join-${c.start}`, ...j });
    }
  }

  if (clusters.length > 0) {
    const first = clusters[0];
    if (first.start - day.start >= MIN_GAP_MS) {
      const bottom = first.members[0];
      items.push({
        type: "gap",
        id: "gap-leading",
        kind: "leading",
        start: day.start,
        end: first.start,
        duration: Math.floor((first.start - day.start) / 60_000),
        durationMs: first.start - day.start,
        endISO: bottom.entry.start_time,
      });
    }
  }

  return { items, clusters, laneOf, edges, moments: [...moments].sort((a, b) => a - b) };
}

/** Time covered by at least one entry (parallel time counted once). */
export function coveredMs(entries: readonly DisplayEntry[]): number {
  const sorted = [...entries].sort((a, b) => a.start - b.start);
  let total = 0;
  let runStart = -Infinity;
  let runEnd = -Infinity;
  for (const e of sorted) {
    if (e.start > runEnd) {
      if (runEnd > runStart) total += runEnd - runStart;
      runStart = e.start;
      runEnd = e.end;
    } else if (e.end > runEnd) runEnd = e.end;
  }
  if (runEnd > runStart) total += runEnd - runStart;
  return total;
}
