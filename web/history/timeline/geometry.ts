// Heights on the timeline: 120 px per hour with minimum card heights, gaps, and the layout of a cluster
// of parallel entries (slices between the members' times, relaxed until every card and empty stretch
// gets its least height). Pure; cluster layouts are kept under a signature of what they depend on.
import type { TimeEntry } from "@/foundation/api/records";
import type { DisplayEntry } from "./display";
import type { Cluster } from "./items";

export const PX_PER_HOUR = 120;
export const MIN_CARD_PX = 90;
export const MIN_CARD_WITH_EXTRAS_PX = 116;
export const TAG_ROW_PX = 23;
export const MIN_CLUSTER_GAP_PX = 40;
export const EDGE_GAP_PX = 56;
export const RELAX_PASSES = 4;
export const LANE_GAP_PX = 4;
export const LAYOUT_CACHE_LIMIT = 64;

export type CardForm = "full" | "stacked" | "spine";
export type SpineText = "bare" | "name" | "full";

/** The card layout at a drawn width (a width that is not a positive number counts as full). */
export function cardForm(width: number): CardForm {
  if (!(width > 0)) return "full";
  if (width < 130) return "spine";
  if (width < 270) return "stacked";
  return "full";
}

/** What the spine layout writes, by the card's height. */
export function spineText(height: number): SpineText {
  if (height < 120) return "bare";
  if (height < 200) return "name";
  return "full";
}

/** Width of a card in a cluster row: one lane's share times the lanes it spans, plus the gaps between them. */
export function laneWidth(rowWidth: number, lanes: number, span = 1): number {
  const one = (rowWidth - LANE_GAP_PX * (lanes - 1)) / lanes;
  return one * span + LANE_GAP_PX * (span - 1);
}

export const tagChipWidth = (name: string): number => Math.min(192, 24 + 6.5 * name.length);

/** Rows of tag chips laid out greedily over `available` px (4 px between chips). */
export function tagRows(names: readonly string[], available: number): number {
  if (names.length === 0) return 0;
  if (!(available > 0)) return 1;
  let rows = 1;
  let used = 0;
  for (const name of names) {
    const w = tagChipWidth(name);
    if (used > 0 && used + 4 + w > available) {
      rows++;
      used = w;
    } else used = used > 0 ? used + 4 + w : w;
  }
  return rows;
}

const hasNote = (e: TimeEntry) => typeof e.note === "string" && e.note.trim() !== "";
const tagNames = (e: TimeEntry) => (e.tags ?? []).map((t) => t.name ?? "");

/** Least height of a card: 90 px, 116 px with a note or tags, 23 px more per further row of tag chips. */
export function minCardHeight(entry: TimeEntry, width: number, form: CardForm = "full"): number {
  const names = tagNames(entry);
  if (!hasNote(entry) && names.length === 0) return MIN_CARD_PX;
  if (form === "spine" || names.length === 0) return MIN_CARD_WITH_EXTRAS_PX;
  const available = form === "full" ? width - 122 : width - 18;
  return MIN_CARD_WITH_EXTRAS_PX + TAG_ROW_PX * Math.max(0, tagRows(names, available) - 1);
}

/** Height of a span's natural drawing with a least height: the least up to 30 minutes, else 2 px a minute. */
export function spanHeight(durationMs: number, least = MIN_CARD_PX): number {
  const minutes = Math.floor(durationMs / 60_000);
  if (minutes <= 30) return least;
  return Math.max(least, minutes * 2);
}

export function singleEntryHeight(e: DisplayEntry, width: number): number {
  return spanHeight(e.end - e.start, minCardHeight(e.entry, width, "full"));
}

/** Drawn height of a gap between entries (leading and trailing gaps are 56 px; a closed one 40 px). */
export function gapHeight(durationMs: number): number {
  return Math.max(MIN_CLUSTER_GAP_PX, spanHeight(durationMs));
}

export interface StretchMeasure {
  abovePx: number;
  aboveMs: number;
  belowPx: number;
  belowMs: number;
}

export interface ClusterLayout {
  total: number;
  /** Drawn height of a member. */
  heightOf(id: number): number;
  /** Pixels from the cluster's top to a time (0 at or after its end, the total at or before its start). */
  yOf(time: number): number;
  /** Height of the empty stretch above a member in its lane. */
  offsetAbove(id: number): number;
  measures: Map<number, StretchMeasure>;
}

interface Constraint {
  from: number;
  to: number;
  least: number;
}

/** Computes a cluster's layout. `moments` are the day's join and boundary moments. */
export function layoutCluster(cluster: Cluster, rowWidth: number, moments: readonly number[]): ClusterLayout {
  const cuts = [...new Set(cluster.members.flatMap((m) => [m.start, m.end]).concat(cluster.start, cluster.end))].sort(
    (a, b) => a - b,
  );
  const n = cuts.length - 1;
  const slices = Array.from({ length: n }, (_, i) => ((cuts[i + 1] - cuts[i]) / 3_600_000) * PX_PER_HOUR);
  const indexAtOrAfter = (t: number) => {
    let lo = 0;
    let hi = cuts.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (cuts[mid] < t) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  };
  const range = (start: number, end: number): [number, number] => {
    const from = indexAtOrAfter(start);
    const to = indexAtOrAfter(end);
    if (to > from) return [from, to];
    return from > 0 ? [from - 1, from] : [from, Math.min(n, from + 1)];
  };

  const lanes = cluster.lanes.length;
  const oneLane = laneWidth(rowWidth, lanes);
  const constraints: Constraint[] = [];
  for (const m of cluster.members) {
    const [from, to] = range(m.start, m.end);
    constraints.push({ from, to, least: minCardHeight(m.entry, oneLane, cardForm(oneLane)) });
  }
  const emptyStretches = (column: DisplayEntry[]) => {
    const byEnd = [...column].sort((a, b) => b.end - a.end);
    let ceiling = cluster.end;
    for (const m of byEnd) {
      // A zero-length stretch (touching members) needs no room of its own.
      if (ceiling > m.end) {
        const [from, to] = range(m.end, ceiling);
        constraints.push({ from, to, least: MIN_CLUSTER_GAP_PX });
      }
      ceiling = Math.min(ceiling, m.start);
    }
  };
  for (const lane of cluster.lanes) emptyStretches(lane);
  const ends = new Set(cluster.members.map((m) => m.end));
  const starts = new Set(cluster.members.map((m) => m.start));
  const daysMoments = new Set(moments);
  cuts.forEach((t, k) => {
    if (!((ends.has(t) && starts.has(t)) || daysMoments.has(t))) return;
    if (k > 0) constraints.push({ from: k - 1, to: k, least: MIN_CLUSTER_GAP_PX });
    if (k < n) constraints.push({ from: k, to: k + 1, least: MIN_CLUSTER_GAP_PX });
  });
  for (let lane = 0; lane < lanes; lane++) {
    emptyStretches(cluster.members.filter((m) => {
      const s = cluster.spans.get(m.id)!;
      return s.first <= lane && lane <= s.last;
    }));
  }

  for (let pass = 0; pass < RELAX_PASSES; pass++) {
    let changed = false;
    for (const c of constraints) {
      let sum = 0;
      for (let i = c.from; i < c.to; i++) sum += slices[i];
      if (sum >= c.least - 0.001) continue;
      changed = true;
      if (sum > 0) {
        const f = c.least / sum;
        for (let i = c.from; i < c.to; i++) slices[i] *= f;
      } else {
        const share = c.least / (c.to - c.from);
        for (let i = c.from; i < c.to; i++) slices[i] = share;
      }
    }
    if (!changed) break;
  }

  // above[i]: height of the slices at and above cut i.
  const above = new Array<number>(cuts.length).fill(0);
  for (let i = n - 1; i >= 0; i--) above[i] = above[i + 1] + slices[i];
  const total = above[0] ?? 0;
  const yOf = (t: number) => {
    if (t >= cuts[cuts.length - 1]) return 0;
    if (t <= cuts[0]) return total;
    const k = indexAtOrAfter(t);
    if (cuts[k] === t) return above[k];
    const lo = k - 1;
    return above[k] + (slices[lo] * (cuts[k] - t)) / (cuts[k] - cuts[lo]);
  };

  const heights = new Map<number, number>();
  const measures = new Map<number, StretchMeasure>();
  cluster.members.forEach((m, i) => {
    // the first constraints are the members' own, in member order
    const own = constraints[i];
    let sum = 0;
    for (let k = own.from; k < own.to; k++) sum += slices[k];
    heights.set(m.id, Math.max(sum, own.least));
  });
  for (const lane of cluster.lanes) {
    lane.forEach((m, k) => {
      const upper = lane[k + 1];
      const lower = lane[k - 1];
      const ceiling = upper ? upper.start : cluster.end;
      const floor = lower ? lower.end : cluster.start;
      measures.set(m.id, {
        aboveMs: ceiling - m.end,
        abovePx: yOf(m.end) - yOf(ceiling),
        belowMs: m.start - floor,
        belowPx: yOf(floor) - yOf(m.start),
      });
    });
  }

  return {
    total,
    heightOf: (id) => heights.get(id) ?? 0,
    yOf,
    offsetAbove: (id) => measures.get(id)?.abovePx ?? 0,
    measures,
  };
}

/** The signature a cluster's layout is kept under. */
export function clusterSignature(cluster: Cluster, rowWidth: number, moments: readonly number[]): string {
  const lanes = cluster.lanes
    .map((lane) =>
      lane
        .map((m) => `${m.id}:${m.start}:${m.end}:${hasNote(m.entry) ? 1 : 0}:${tagNames(m.entry).join(",")}`)
        .join(";"),
    )
    .join("|");
  const inside = moments.filter((t) => t >= cluster.start && t <= cluster.end);
  return `${Math.round(rowWidth)}#${inside.join(",")}#${lanes}`;
}

/** Cluster layouts by signature; emptied when it holds more than 64. */
export function createLayoutCache(limit = LAYOUT_CACHE_LIMIT) {
  const store = new Map<string, ClusterLayout>();
  return {
    get(cluster: Cluster, rowWidth: number, moments: readonly number[]): ClusterLayout {
      const key = clusterSignature(cluster, rowWidth, moments);
      let layout = store.get(key);
      if (!layout) {
        if (store.size >= limit) store.clear();
        layout = layoutCluster(cluster, rowWidth, moments);
        store.set(key, layout);
      }
      return layout;
    },
    get size() {
      return store.size;
    },
  };
}
