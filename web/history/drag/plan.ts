// Turning a press on a handle into a drag plan (neighbours, partner, facing gap, scales), and a drop
// into the day's new times and the one request it sends. Pure.
import type { TimeEntry } from "@/foundation/api/records";
import type { DisplayEntry } from "../timeline/display";
import { EDGE_GAP_PX, gapHeight, MIN_CLUSTER_GAP_PX, singleEntryHeight, type ClusterLayout } from "../timeline/geometry";
import type { Cluster, Join, TimelineItem } from "../timeline/items";
import {
  edgeScales,
  joinScales,
  neighboursOf,
  partnerOf,
  scaleOf,
  type DragContext,
  type Edge,
  type EdgeDrag,
  type FacingGap,
  type JoinDrag,
} from "./dragMath";

/** What the drawn timeline tells a drag about heights. */
export interface DrawnTimeline {
  items: readonly TimelineItem[];
  rowWidth: number;
  /** The cluster of a member of a parallel cluster and its layout. */
  clusterOf(id: number): { cluster: Cluster; layout: ClusterLayout } | null;
}

function drawnHeight(e: DisplayEntry, drawn: DrawnTimeline): number {
  const c = drawn.clusterOf(e.id);
  return c ? c.layout.heightOf(e.id) : singleEntryHeight(e, drawn.rowWidth);
}

export const entryScale = (e: DisplayEntry, drawn: DrawnTimeline) => scaleOf(e.end - e.start, drawnHeight(e, drawn));

function gapItemHeight(item: Extract<TimelineItem, { type: "gap" }>): number {
  if (item.closed) return MIN_CLUSTER_GAP_PX;
  if (item.kind) return EDGE_GAP_PX;
  return gapHeight(item.durationMs);
}

/** The gap the edge faces: above an entry's end, or below its start. */
function facingGapOf(entry: DisplayEntry, edge: Edge, drawn: DrawnTimeline): FacingGap | null {
  for (const item of drawn.items) {
    if (item.type !== "gap") continue;
    if (edge === "top" ? item.start === entry.end && item.end > item.start : item.end === entry.start && item.end > item.start) {
      return { id: item.id, start: item.start, end: item.end, heightPx: gapItemHeight(item) };
    }
  }
  return null;
}

export interface EdgePress {
  id: number;
  edge: Edge;
  /** The edge moves alone (a chip, a tear-off, any cluster member's edge). */
  solo: boolean;
  /** The partner named by a linked shared-boundary handle. */
  partner?: DisplayEntry | null;
}

export function planEdgeDrag(press: EdgePress, ctx: DragContext, drawn: DrawnTimeline): EdgeDrag | null {
  const entry = ctx.entries.find((e) => e.id === press.id);
  if (!entry) return null;
  const neighbours = neighboursOf(ctx.entries, entry.id);
  const partner = press.solo ? null : partnerOf(entry, press.edge, neighbours, press.partner);
  const base = {
    kind: "edge" as const,
    entry,
    edge: press.edge,
    solo: press.solo,
    partner,
    ...neighbours,
    facingGap: partner ? null : facingGapOf(entry, press.edge, drawn),
  };
  const scales = edgeScales(base, ctx, {
    scaleOfEntry: (e) => entryScale(e, drawn),
    stretchScale(e, side) {
      const m = drawn.clusterOf(e.id)?.layout.measures.get(e.id);
      if (!m) return null;
      const [ms, px] = side === "above" ? [m.aboveMs, m.abovePx] : [m.belowMs, m.belowPx];
      return ms > 0 && px > 0 ? scaleOf(ms, px) : null;
    },
  });
  return { ...base, ...scales };
}

export function planJoinDrag(join: Join, drawn: DrawnTimeline): JoinDrag {
  const edges = new Map<number, "end" | "start">();
  for (const e of join.ends) edges.set(e.id, "end");
  for (const s of join.starts) edges.set(s.id, "start");
  const entries = [...join.ends, ...join.starts];
  return { kind: "join", at: join.at, entries, edges, ...joinScales(entries, edges, (e) => entryScale(e, drawn)) };
}

// --- drops ----------------------------------------------------------------------------------------

const iso = (t: number) => new Date(t).toISOString();

export type DropRequest =
  | {
      method: "adjustBoundary";
      body: { entry_id: number; boundary: "start" | "end"; new_time: string; selected_date: string };
    }
  | {
      method: "updateEntry";
      body: { entry_id: number; activity_id: number; start_time: string; end_time?: string };
    };

/** The entry's own times as the service sent them (per-day lists keep the unclipped ones beside). */
const sentStart = (e: TimeEntry) => e.full_start_time ?? e.start_time;
const sentEnd = (e: TimeEntry) => e.full_end_time ?? e.end_time;

/** The one request of an edge drop. */
export function edgeRequest(plan: EdgeDrag, time: number, selectedDate: string): DropRequest {
  const moved = plan.edge === "top" ? "end" : "start";
  if (!plan.solo) {
    // a shared boundary is sent as the lower entry's end
    const lower = plan.partner && plan.edge === "bottom" ? plan.partner : plan.entry;
    return {
      method: "adjustBoundary",
      body: { entry_id: lower.id, boundary: plan.partner ? "end" : moved, new_time: iso(time), selected_date: selectedDate },
    };
  }
  const e = plan.entry.entry;
  const body: Extract<DropRequest, { method: "updateEntry" }>["body"] = {
    entry_id: e.id,
    activity_id: e.activity_id,
    // a time the drag did not move goes back exactly as received
    start_time: moved === "start" ? iso(time) : sentStart(e),
  };
  const end = sentEnd(e);
  if (end) body.end_time = moved === "end" ? iso(time) : end;
  return { method: "updateEntry", body };
}

export function joinRequest(plan: JoinDrag, time: number) {
  return {
    at: iso(time),
    edges: plan.entries.map((e) => ({ entry_id: e.id, edge: plan.edges.get(e.id)! })),
  };
}

function withTime(e: TimeEntry, which: "start" | "end", time: number): TimeEntry {
  const text = iso(time);
  if (which === "start") return { ...e, start_time: text, ...(e.full_start_time !== undefined ? { full_start_time: text } : {}) };
  return { ...e, end_time: text, ...(e.full_end_time !== undefined ? { full_end_time: text } : {}) };
}

/** The day list with a drop's new times (a shared partner's opposite time too). */
export function applyEdgeDrop(list: readonly TimeEntry[], plan: EdgeDrag, time: number): TimeEntry[] {
  const moved = plan.edge === "top" ? "end" : "start";
  return list.map((e) => {
    if (e.id === plan.entry.id) return withTime(e, moved, time);
    if (plan.partner && e.id === plan.partner.id) return withTime(e, moved === "end" ? "start" : "end", time);
    return e;
  });
}

export function applyJoinDrop(list: readonly TimeEntry[], plan: JoinDrag, time: number): TimeEntry[] {
  return list.map((e) => {
    const edge = plan.edges.get(e.id);
    return edge ? withTime(e, edge, time) : e;
  });
}

/** Replaces entries by the service's answer, by id. */
export function replaceById(list: readonly TimeEntry[], answer: readonly TimeEntry[]): TimeEntry[] {
  const byId = new Map(answer.map((e) => [e.id, e]));
  return list.map((e) => byId.get(e.id) ?? e);
}
