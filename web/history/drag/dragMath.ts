// The arithmetic of dragging timeline edges: pixel-to-time scales, snapping to other boundaries, the
// limits an edge obeys (the day, the live "now", neighbours, a minimum length of one second and at most
// five entries at any moment), the preview while dragging and the time a drop commits. Pure.
import { trackingLimits } from "@/tracking";
import type { DayWindow, DisplayEntry } from "../timeline/display";
import { spanHeight, MIN_CLUSTER_GAP_PX } from "../timeline/geometry";

export const dragTiming = {
  touchHoldMs: 150,
  touchFeedbackMs: 50,
  touchCancelPx: 10,
  emulatedMouseMs: 1000,
  snapPx: 6,
  commitMs: 1000,
  nowRedMs: 2000,
  watchdogMs: 1000,
  silenceMs: 6000,
  staleTouchMs: 400,
} as const;

export const MIN_ENTRY_MS = trackingLimits.minEntrySeconds * 1000;
export const OVERLAP_LIMIT = trackingLimits.parallelLimit;
export const MIN_SCALE = 0.001;

export type Edge = "top" | "bottom";

/** A gap that faced the dragged edge when the drag began: pulled across it, the edge closes it. */
export interface FacingGap {
  id: string;
  start: number;
  end: number;
  /** Drawn height. */
  heightPx: number;
}

export interface EdgeDrag {
  kind: "edge";
  /** The dragged entry as it was when the drag began. */
  entry: DisplayEntry;
  edge: Edge;
  solo: boolean;
  /** The entry whose opposite edge moves with this one (a shared boundary). */
  partner: DisplayEntry | null;
  /** The entry just above and just below, in the display order (latest start first). */
  previous: DisplayEntry | null;
  next: DisplayEntry | null;
  facingGap: FacingGap | null;
  /** Seconds per pixel for upward and downward pointer movement. */
  scaleUp: number;
  scaleDown: number;
}

export interface JoinDrag {
  kind: "join";
  at: number;
  entries: DisplayEntry[];
  edges: Map<number, "end" | "start">;
  scaleUp: number;
  scaleDown: number;
}

export type DragPlan = EdgeDrag | JoinDrag;

/** What limits a dragged edge besides its own entry. */
export interface DragContext {
  day: DayWindow;
  /** Every display entry when the drag began. */
  entries: readonly DisplayEntry[];
  liveNow: number;
}

const floorSecond = (t: number) => Math.floor(t / 1000) * 1000;
const ceilSecond = (t: number) => Math.ceil(t / 1000) * 1000;

/** The live "now" of a drag: now or the latest end of a running entry, cut to a whole second. */
export function liveNowOf(entries: readonly DisplayEntry[], now: number): number {
  let t = now;
  for (const e of entries) if (e.running && e.end > t) t = e.end;
  return floorSecond(t);
}

/** Seconds per pixel of a span drawn at a height (never below 0.001). */
export function scaleOf(lengthMs: number, heightPx: number): number {
  if (!(heightPx > 0)) return 1;
  return Math.max(MIN_SCALE, lengthMs / 1000 / heightPx);
}

/** Scale of a gap: its length over the larger of 40 px and the single-entry height of its span. */
export function gapScale(lengthMs: number): number {
  return scaleOf(lengthMs, Math.max(MIN_CLUSTER_GAP_PX, spanHeight(lengthMs)));
}

/** The offset in seconds for a pointer at `y` of a drag that began at `startY`. */
export function offsetSeconds(plan: DragPlan, startY: number, y: number): number {
  const dy = y - startY;
  const scale = dy < 0 ? plan.scaleUp : plan.scaleDown;
  return Math.round(-dy * scale) || 0;
}

/** The scale in use for a pointer at `y`. */
export const currentScale = (plan: DragPlan, startY: number, y: number) => (y < startY ? plan.scaleUp : plan.scaleDown);

/** The candidate nearest to `t` within `withinMs` (the earlier one at equal distance), else `t`. */
export function snapTime(t: number, candidates: readonly number[], withinMs: number): number {
  let best: number | null = null;
  let bestDistance = Infinity;
  for (const c of candidates) {
    const d = Math.abs(c - t);
    if (d > withinMs) continue;
    if (d < bestDistance || (d === bestDistance && best !== null && c < best)) {
      best = c;
      bestDistance = d;
    }
  }
  return best ?? t;
}

export interface Span {
  start: number;
  /** null while running. */
  end: number | null;
}

/** Stretches where at least `limit` of the spans overlap (touching spans do not). */
function crowdedStretches(spans: readonly Span[], openUntil: number, limit: number): [number, number][] {
  const events: [number, number][] = [];
  for (const s of spans) {
    const end = s.end ?? openUntil;
    if (!(end > s.start)) continue;
    events.push([s.start, 1], [end, -1]);
  }
  // at one moment ends count before starts
  events.sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  const out: [number, number][] = [];
  let count = 0;
  let from: number | null = null;
  for (const [t, delta] of events) {
    count += delta;
    if (count >= limit && from === null) from = t;
    else if (count < limit && from !== null) {
      if (t > from) out.push([from, t]);
      from = null;
    }
  }
  return out;
}

/**
 * Limits an edge moved from a fixed `anchor` toward `desired` so that no moment holds more than `limit`
 * entries with the others: an end moved later stops at the first crowded stretch after the anchor, a
 * start moved earlier stops at the end of the last one before it.
 */
export function clampToOverlapLimit(
  others: readonly Span[],
  anchor: number,
  desired: number,
  limit: number = OVERLAP_LIMIT,
): number {
  const openUntil = Math.max(anchor, desired) + 1;
  const crowded = crowdedStretches(others, openUntil, limit);
  if (desired >= anchor) {
    const first = crowded.find(([from]) => from > anchor && from < desired);
    return Math.max(anchor, first ? first[0] : desired);
  }
  let t = desired;
  for (const [, to] of crowded) if (to < anchor && to > desired) t = Math.max(t, to);
  return Math.min(anchor, t);
}

const others = (ctx: DragContext, ids: ReadonlySet<number>) => ctx.entries.filter((e) => !ids.has(e.id));
const spansOf = (entries: readonly DisplayEntry[]): Span[] =>
  entries.map((e) => ({ start: e.start, end: e.running ? null : e.end }));

function snapCandidates(plan: EdgeDrag, ctx: DragContext): number[] {
  if (plan.partner) return [];
  return others(ctx, new Set([plan.entry.id])).flatMap((e) => [e.start, e.end]);
}

/** The time of the dragged edge when the drag began. */
export const edgeTime = (plan: EdgeDrag) => (plan.edge === "top" ? plan.entry.end : plan.entry.start);

/** The lower and upper entry of a shared boundary. */
function boundaryPair(plan: EdgeDrag): { lower: DisplayEntry; upper: DisplayEntry } {
  return plan.edge === "top" ? { lower: plan.entry, upper: plan.partner! } : { lower: plan.partner!, upper: plan.entry };
}

function withinDayAndNow(t: number, ctx: DragContext) {
  return Math.min(Math.max(t, ctx.day.start), ctx.day.end, ctx.liveNow);
}

export interface Pointer {
  offsetSec: number;
  /** Pixels the pointer travelled toward the facing gap (up for a top edge, down for a bottom edge). */
  travelPx: number;
  /** Seconds per pixel in use (for the snap distance). */
  scale: number;
}

function crossesGap(plan: EdgeDrag, p: Pointer): boolean {
  return !plan.partner && plan.facingGap !== null && p.travelPx >= plan.facingGap.heightPx;
}

const gapFarSide = (plan: EdgeDrag) => (plan.edge === "top" ? plan.facingGap!.end : plan.facingGap!.start);

/** The boundary time a shared drag shows (both entries keep a second, within the day and before now). */
function sharedPreview(plan: EdgeDrag, offsetMs: number, ctx: DragContext): number {
  const { lower, upper } = boundaryPair(plan);
  const b0 = lower.end;
  const draggedIsLower = plan.edge === "top";
  const partner = draggedIsLower ? upper : lower;
  const dragged = draggedIsLower ? lower : upper;
  let lo = lower.start + MIN_ENTRY_MS;
  let hi = upper.end - MIN_ENTRY_MS;
  // A partner already under a second gives up nothing more.
  if (partner.end - partner.start < MIN_ENTRY_MS) {
    if (draggedIsLower) hi = Math.min(hi, b0);
    else lo = Math.max(lo, b0);
  }
  let t = Math.min(Math.max(b0 + offsetMs, lo), hi);
  // A dragged entry under a second is lengthened to one.
  if (dragged.end - dragged.start < MIN_ENTRY_MS) t = draggedIsLower ? Math.max(t, lo) : Math.min(t, hi);
  return withinDayAndNow(t, ctx);
}

/** The time the dragged edge shows for a pointer position. */
export function previewEdge(plan: EdgeDrag, p: Pointer, ctx: DragContext): number {
  const offsetMs = p.offsetSec * 1000;
  if (plan.partner) return sharedPreview(plan, offsetMs, ctx);
  const snapWithin = dragTiming.snapPx * p.scale * 1000;
  const rest = spansOf(others(ctx, new Set([plan.entry.id])));
  const e = plan.entry;
  if (plan.edge === "top") {
    let t = e.end + offsetMs;
    if (!plan.solo && plan.previous) t = Math.min(t, plan.previous.start);
    if (crossesGap(plan, p)) t = gapFarSide(plan);
    t = Math.min(t, ctx.day.end);
    t = snapTime(t, snapCandidates(plan, ctx), snapWithin);
    t = Math.min(t, ctx.liveNow);
    t = clampToOverlapLimit(rest, e.start, t);
    return Math.max(t, e.start + MIN_ENTRY_MS);
  }
  let t = e.start + offsetMs;
  if (!plan.solo && plan.next) t = Math.max(t, plan.next.end);
  if (crossesGap(plan, p)) t = gapFarSide(plan);
  t = snapTime(t, snapCandidates(plan, ctx), snapWithin);
  t = Math.max(t, ctx.day.start);
  t = Math.min(t, ctx.liveNow);
  t = clampToOverlapLimit(rest, e.end, t);
  return Math.min(t, e.end - MIN_ENTRY_MS);
}

export interface EdgeCommit {
  time: number;
  /** The drop pulled the edge across the facing gap and closed it. */
  closedGap: boolean;
}

/** The time a drop commits, or null when nothing is to be sent. */
export function dropEdge(plan: EdgeDrag, p: Pointer, ctx: DragContext): EdgeCommit | null {
  const e = plan.entry;
  const shared = plan.partner !== null;
  const snapWithin = dragTiming.snapPx * p.scale * 1000;
  const rest = spansOf(others(ctx, new Set([e.id])));
  const original = edgeTime(plan);
  let d = original + p.offsetSec * 1000;
  let lo: number;
  let hi: number;
  if (plan.edge === "top") {
    lo = ceilSecond(e.start) + MIN_ENTRY_MS;
    hi = shared ? floorSecond(plan.partner!.end) - MIN_ENTRY_MS : Infinity;
    if (hi < lo) return null;
    d = Math.min(Math.max(d, lo), hi);
    if (!shared && !plan.solo && plan.previous) d = Math.min(d, plan.previous.start);
    d = snapTime(d, snapCandidates(plan, ctx), snapWithin);
    d = Math.min(d, ctx.day.end, ctx.liveNow);
    if (!shared) d = clampToOverlapLimit(rest, e.start, d);
  } else {
    hi = floorSecond(e.end) - MIN_ENTRY_MS;
    lo = shared ? ceilSecond(plan.partner!.start) + MIN_ENTRY_MS : -Infinity;
    if (lo > hi) return null;
    d = Math.max(Math.min(d, hi), lo);
    if (!shared && !plan.solo && plan.next) d = Math.max(d, plan.next.end);
    d = snapTime(d, snapCandidates(plan, ctx), snapWithin);
    d = Math.min(Math.max(d, ctx.day.start), ctx.liveNow);
    if (!shared) d = clampToOverlapLimit(rest, e.end, d);
  }
  let closedGap = false;
  if (crossesGap(plan, p)) {
    // the trailing gap's far side is now: it closes at the current whole second
    d = Math.min(gapFarSide(plan), ctx.liveNow);
    closedGap = true;
  }
  // Whatever the snapping did, the entry keeps its second (and a shared partner its own).
  d = Math.min(Math.max(d, lo), hi);
  if (Math.abs(d - original) < dragTiming.commitMs && !closedGap) return null;
  return { time: d, closedGap };
}

/**
 * The moment a join shows (and commits): snapped to the other entries' boundaries (never to its own
 * entries'), every entry keeping a second, within the day and before now.
 */
export function previewJoin(plan: JoinDrag, p: Pick<Pointer, "offsetSec" | "scale">, ctx: DragContext): number {
  const own = new Set(plan.entries.map((e) => e.id));
  const candidates = others(ctx, own).flatMap((e) => [e.start, e.end]);
  let t = snapTime(plan.at + p.offsetSec * 1000, candidates, dragTiming.snapPx * p.scale * 1000);
  for (const e of plan.entries) {
    if (plan.edges.get(e.id) === "end") t = Math.max(t, e.start + MIN_ENTRY_MS);
  }
  for (const e of plan.entries) {
    if (plan.edges.get(e.id) === "start") t = Math.min(t, e.end - MIN_ENTRY_MS);
  }
  return withinDayAndNow(t, ctx);
}

export function dropJoin(plan: JoinDrag, p: Pick<Pointer, "offsetSec" | "scale">, ctx: DragContext): number | null {
  const t = previewJoin(plan, p, ctx);
  return Math.abs(t - plan.at) < dragTiming.commitMs ? null : t;
}

/** The display entries as a preview shows them: the dragged times moved. */
export function movedEntries(entries: readonly DisplayEntry[], plan: DragPlan, time: number): DisplayEntry[] {
  if (plan.kind === "join") {
    return entries.map((e) => {
      const edge = plan.edges.get(e.id);
      if (!edge) return e;
      return edge === "end" ? { ...e, end: time } : { ...e, start: time };
    });
  }
  const moveOwn = plan.edge === "top" ? "end" : "start";
  return entries.map((e) => {
    if (e.id === plan.entry.id) return { ...e, [moveOwn]: time };
    if (plan.partner && e.id === plan.partner.id) return moveOwn === "end" ? { ...e, start: time } : { ...e, end: time };
    return e;
  });
}

/** The entries just above and below an entry in the display order (latest start first). */
export function neighboursOf(entries: readonly DisplayEntry[], id: number): { previous: DisplayEntry | null; next: DisplayEntry | null } {
  const order = [...entries].sort((a, b) => b.start - a.start || b.end - a.end);
  const i = order.findIndex((e) => e.id === id);
  return { previous: i > 0 ? order[i - 1] : null, next: i >= 0 && i < order.length - 1 ? order[i + 1] : null };
}

/** The partner of a linked edge: the handle's, when it touches the edge exactly; else the touching neighbour. */
export function partnerOf(
  entry: DisplayEntry,
  edge: Edge,
  neighbours: { previous: DisplayEntry | null; next: DisplayEntry | null },
  fromHandle?: DisplayEntry | null,
): DisplayEntry | null {
  const touches = (other: DisplayEntry | null | undefined) =>
    !!other && (edge === "top" ? other.start === entry.end : other.end === entry.start);
  if (fromHandle !== undefined && fromHandle !== null) return touches(fromHandle) ? fromHandle : null;
  const candidate = edge === "top" ? neighbours.previous : neighbours.next;
  return touches(candidate) ? candidate : null;
}

export interface ScaleInputs {
  /** Seconds per pixel of an entry as drawn. */
  scaleOfEntry(e: DisplayEntry): number;
  /** The measured empty stretch beside a cluster member on a side, when there is one. */
  stretchScale(e: DisplayEntry, side: "above" | "below"): number | null;
}

/** Scales of an edge drag: into the entry its own scale; away from it, what lies on that side. */
export function edgeScales(
  plan: Omit<EdgeDrag, "scaleUp" | "scaleDown">,
  ctx: DragContext,
  s: ScaleInputs,
): { scaleUp: number; scaleDown: number } {
  const own = s.scaleOfEntry(plan.entry);
  const e = plan.entry;
  const side = plan.edge === "top" ? "above" : "below";
  let away: number;
  if (plan.partner) away = s.scaleOfEntry(plan.partner);
  else if (plan.solo) {
    const touching = ctx.entries.find((o) =>
      o.id !== e.id && (plan.edge === "top" ? o.start === e.end : o.end === e.start),
    );
    away = touching ? s.scaleOfEntry(touching) : (s.stretchScale(e, side) ?? own);
  } else {
    const far =
      plan.edge === "top" ? (plan.previous ? plan.previous.start : ctx.day.next) : plan.next ? plan.next.end : ctx.day.start;
    away = gapScale(Math.abs(far - edgeTime(plan as EdgeDrag)));
  }
  return plan.edge === "top" ? { scaleUp: away, scaleDown: own } : { scaleUp: own, scaleDown: away };
}

/** Scales of a join drag: up, the smallest among the entries starting there; down, among those ending there. */
export function joinScales(entries: readonly DisplayEntry[], edges: Map<number, "end" | "start">, scaleOfEntry: (e: DisplayEntry) => number) {
  const smallest = (edge: "end" | "start") => {
    const scales = entries.filter((e) => edges.get(e.id) === edge).map(scaleOfEntry);
    return scales.length ? Math.min(...scales) : 1;
  };
  return { scaleUp: smallest("start"), scaleDown: smallest("end") };
}
