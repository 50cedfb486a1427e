"use client";
// The blocks the day timeline is drawn from: a single entry with its edge chips, a gap, a boundary or
// join between entries, a cluster of parallel entries in lanes, and the box of entries a tag filter hides.
import { createContext, memo, useContext, type CSSProperties, type ReactNode } from "react";
import { Plus, X } from "lucide-react";
import type { Activity, TimeEntry } from "@/foundation/api/records";
import { cn } from "@/foundation/cn";
import { ActivityIcon } from "@/tracking-views";
import type { Start } from "../drag/useTimelineDrag";
import type { CardBackground } from "./colours";
import type { DayWindow, DisplayEntry } from "./display";
import { EntryCard } from "./EntryCard";
import { cardForm, EDGE_GAP_PX, gapHeight, laneWidth, MIN_CLUSTER_GAP_PX, type ClusterLayout } from "./geometry";
import { ChipRow, EdgeChip, LinkedHandle, type ChipPiece, type GripEvents, type GripState } from "./Handles";
import type { Boundary, EdgeInfo, GapItem, Join, TimelineItem } from "./items";
import { chipRowForm, chipRowWidth, hiddenText, lengthWithSeconds } from "./texts";

export type ContinueOn = "previous" | "next" | null;

/** What every block reads and what does not change while a drag moves. */
export interface TimelineEnv {
  day: DayWindow;
  rowWidth: number;
  withSeconds: boolean;
  parallelTracking: boolean;
  activityOf(id: number): Activity | undefined;
  backgroundOf(activityId: number): CardBackground;
  grip(key: string, start: Start): GripEvents;
  renderCardMenu?: (entry: TimeEntry, info: { continueOn: ContinueOn }) => ReactNode;
  onAddForGap?: (gap: GapItem) => void;
}

export const TimelineEnvContext = createContext<TimelineEnv | null>(null);

function useEnv(): TimelineEnv {
  const env = useContext(TimelineEnvContext);
  if (!env) throw new Error("useEnv must be used within a TimelineEnvContext");
  return env;
}

/** The drag look of each handle, by its key. */
export type GripStates = ReadonlyMap<string, GripState>;
const stateOf = (states: GripStates, key: string): GripState => states.get(key) ?? "rest";

export const edgeKey = (id: number, edge: "top" | "bottom") => `${id}:${edge}`;
export const boundaryKey = (b: Boundary) => `shared:${b.bottom.id}-${b.top.id}`;
export const joinKey = (at: number) => `join:${at}`;

const MIN_ENTRY_MS = 1000;

const nameOf = (env: TimelineEnv, e: DisplayEntry) => env.activityOf(e.entry.activity_id)?.name ?? e.entry.activity_name ?? "Activity";
const iconOf = (env: TimelineEnv, e: DisplayEntry) => {
  const a = env.activityOf(e.entry.activity_id);
  return <ActivityIcon icon={a ? a.icon : e.entry.activity_icon} iconColor={a ? a.icon_color : e.entry.activity_icon_color} size={14} />;
};

/** The chip that drags one edge of an entry: its end for the top edge, its start for the bottom one. */
function entryChip(env: TimelineEnv, e: DisplayEntry, edge: "top" | "bottom", state: GripState, width: number, solo: boolean) {
  return (
    <EdgeChip
      name={nameOf(env, e)}
      which={edge === "top" ? "end" : "start"}
      icon={iconOf(env, e)}
      width={width}
      state={state}
      events={env.grip(edgeKey(e.id, edge), { kind: "edge", press: { id: e.id, edge, solo } })}
    />
  );
}

// --- single entries ---------------------------------------------------------------------------------

export interface SingleEntryProps {
  entry: DisplayEntry;
  height: number;
  sharedTop: boolean;
  sharedBottom: boolean;
  joinTop: boolean;
  joinBottom: boolean;
  topState: GripState;
  bottomState: GripState;
  /** The edge of this entry a drag holds. */
  held: "top" | "bottom" | null;
  continueOn: ContinueOn;
  focus: boolean;
}

/** Which of a single entry's edges can be dragged at all. */
export function singleEdgesEnabled(e: DisplayEntry, edges: EdgeInfo | undefined, day: DayWindow) {
  const short = e.end - e.start < MIN_ENTRY_MS;
  return {
    top: !e.running && e.end < day.end && !(edges?.sharedTop && short),
    bottom: e.start > day.start && !(edges?.sharedBottom && short),
  };
}

// Props are plain values, so an entry a drag does not touch is not drawn again while it moves.
export const SingleEntry = memo(function SingleEntry({
  entry: e,
  height,
  sharedTop,
  sharedBottom,
  joinTop,
  joinBottom,
  topState,
  bottomState,
  held,
  continueOn,
  focus,
}: SingleEntryProps) {
  const env = useEnv();
  const enabled = singleEdgesEnabled(e, { sharedTop, sharedBottom, joinTop, joinBottom }, env.day);
  // A shared edge is moved through its boundary's handle, unless that very edge is being dragged.
  const showTop = enabled.top && !joinTop && (!sharedTop || held === "top");
  const showBottom = enabled.bottom && !joinBottom && (!sharedBottom || held === "bottom");
  return (
    <div data-slot="timeline-entry" className="relative -mt-px sm:-mt-0.5 first:mt-0">
      <EntryCard
        entry={e}
        activity={env.activityOf(e.entry.activity_id)}
        height={height}
        width={env.rowWidth}
        single
        background={env.backgroundOf(e.entry.activity_id).style}
        withSeconds={env.withSeconds}
        sharedTop={sharedTop}
        sharedBottom={sharedBottom}
        menu={env.renderCardMenu?.(e.entry, { continueOn })}
        className={focus ? "qn-entry-focus" : undefined}
      />
      {showTop && <EdgeStrip at="top">{entryChip(env, e, "top", topState, 68, false)}</EdgeStrip>}
      {showBottom && <EdgeStrip at="bottom">{entryChip(env, e, "bottom", bottomState, 68, false)}</EdgeStrip>}
    </div>
  );
});

/** The hit area along a card's edge (48 px tall, 24 px on wide screens), centred on the edge. */
function EdgeStrip({ at, children, style }: { at: "top" | "bottom"; children: ReactNode; style?: CSSProperties }) {
  return (
    <div
      className={cn(
        "pointer-events-none absolute inset-x-0 z-10 flex h-12 items-center justify-center sm:h-6",
        at === "top" ? "-top-6 sm:-top-3" : "-bottom-6 sm:-bottom-3",
      )}
      style={style}
    >
      {children}
    </div>
  );
}

// --- gaps and hidden entries -----------------------------------------------------------------------

const sameGap = (a: { gap: GapItem; first: boolean }, b: { gap: GapItem; first: boolean }) =>
  a.first === b.first &&
  a.gap.id === b.gap.id &&
  a.gap.start === b.gap.start &&
  a.gap.end === b.gap.end &&
  a.gap.kind === b.gap.kind &&
  a.gap.closed === b.gap.closed;

export const GapBox = memo(function GapBox({ gap, first }: { gap: GapItem; first: boolean }) {
  const env = useEnv();
  const height = gap.closed ? MIN_CLUSTER_GAP_PX : gap.kind ? EDGE_GAP_PX : gapHeight(gap.durationMs);
  return (
    <div
      data-slot="timeline-gap"
      data-gap-id={gap.id}
      className={cn(
        "relative mb-5 flex items-center justify-between gap-2 rounded-xl border-2 border-dashed px-4 text-sm",
        !first && "mt-5",
        gap.closed ? "qn-gap-closed border-red-400 bg-red-50 text-red-600 dark:bg-red-950/40" : "border-border text-muted-foreground",
      )}
      style={{ height }}
    >
      {gap.closed ? (
        <X aria-label="Gap closed" className="mx-auto size-5" />
      ) : (
        <>
          <span className="flex flex-col">
            <span className="font-medium">No Time Tracked</span>
            <span className="tabular-nums">{lengthWithSeconds(gap.durationMs)}</span>
          </span>
          {env.onAddForGap && (
            <button
              type="button"
              aria-label="Add entry for this time"
              onClick={() => env.onAddForGap!(gap)}
              className="flex size-8 items-center justify-center rounded-full border border-border bg-background hover:bg-muted"
            >
              <Plus className="size-4" />
            </button>
          )}
        </>
      )}
    </div>
  );
}, sameGap);

export function FilteredBox({ count, durationMs }: { count: number; durationMs: number }) {
  return (
    <div
      data-slot="timeline-hidden"
      className="my-3 flex h-12 items-center justify-center rounded-xl border-2 border-dashed border-border text-sm text-muted-foreground"
    >
      {hiddenText(count, durationMs)}
    </div>
  );
}

// --- boundaries and joins ---------------------------------------------------------------------------

/** One entry's own chip in a row of pieces. */
const soloPiece = (env: TimelineEnv, e: DisplayEntry, edge: "top" | "bottom", states: GripStates): ChipPiece => ({
  key: edgeKey(e.id, edge),
  render: (w) => entryChip(env, e, edge, stateOf(states, edgeKey(e.id, edge)), w, true),
});

/** The pieces at a boundary: the linked handle, with each entry's own chip while parallel tracking is on. */
function boundaryPieces(env: TimelineEnv, b: Boundary, states: GripStates): ChipPiece[] {
  const key = boundaryKey(b);
  const linked: ChipPiece = {
    key: "linked",
    render: (w) => (
      <LinkedHandle
        label={`Move the boundary, keeping ${nameOf(env, b.top)} and ${nameOf(env, b.bottom)} together`}
        width={w}
        state={stateOf(states, key)}
        events={env.grip(key, { kind: "edge", press: { id: b.bottom.id, edge: "top", solo: false, partner: b.top } })}
      />
    ),
  };
  if (!env.parallelTracking) return [linked];
  return [soloPiece(env, b.top, "bottom", states), linked, soloPiece(env, b.bottom, "top", states)];
}

/** Nothing is drawn between two entries that both last two seconds or less. */
const tooShortForHandle = (b: Boundary) => b.top.end - b.top.start <= 2000 && b.bottom.end - b.bottom.start <= 2000;

function BoundaryRowView({
  boundary,
  states,
  available,
  narrowLane,
  style,
}: {
  boundary: Boundary;
  states: GripStates;
  available?: number;
  narrowLane?: boolean;
  style?: CSSProperties;
}) {
  const env = useEnv();
  if (tooShortForHandle(boundary)) return null;
  return (
    <div data-slot="timeline-boundary" className="pointer-events-none relative z-20 h-0" style={style}>
      <ChipRow
        pieces={boundaryPieces(env, boundary, states)}
        available={available ?? env.rowWidth}
        narrowLane={narrowLane}
        className="absolute inset-x-0 top-0 -translate-y-1/2"
      />
    </div>
  );
}

function joinPieces(env: TimelineEnv, join: Join, states: GripStates): ChipPiece[] {
  const key = joinKey(join.at);
  return [
    ...join.starts.map((e) => soloPiece(env, e, "bottom", states)),
    {
      key: "linked",
      render: (w) => (
        <LinkedHandle
          label={`Move the join, keeping all ${join.ends.length + join.starts.length} together`}
          width={w}
          state={stateOf(states, key)}
          events={env.grip(key, { kind: "join", join })}
        />
      ),
    },
    ...join.ends.map((e) => soloPiece(env, e, "top", states)),
  ];
}

function JoinRowView({ join, states, available, style }: { join: Join; states: GripStates; available?: number; style?: CSSProperties }) {
  const env = useEnv();
  return (
    <div data-slot="timeline-join" className="pointer-events-none relative z-20 h-0" style={style}>
      <ChipRow pieces={joinPieces(env, join, states)} available={available ?? env.rowWidth} className="absolute inset-x-0 top-0 -translate-y-1/2" />
    </div>
  );
}

// --- parallel clusters ------------------------------------------------------------------------------

const laneCss = (lanes: number, first: number, span: number): CSSProperties => ({
  left: `calc((100% - ${4 * (lanes - 1)}px) / ${lanes} * ${first} + ${4 * first}px)`,
  width: `calc((100% - ${4 * (lanes - 1)}px) / ${lanes} * ${span} + ${4 * (span - 1)}px)`,
});

interface ParallelProps {
  item: Extract<TimelineItem, { type: "parallel" }>;
  layout: ClusterLayout;
  edges: ReadonlyMap<number, EdgeInfo>;
  states: GripStates;
  heldId: number | null;
  heldEdge: "top" | "bottom" | null;
  markers: ReadonlyMap<number, ContinueOn>;
  focusId: number | null;
}

function ParallelBlockView({ item, layout, edges, states, heldId, heldEdge, markers, focusId }: ParallelProps) {
  const held = heldId === null ? null : { id: heldId, edge: heldEdge };
  const env = useEnv();
  const { cluster } = item;
  const lanes = cluster.lanes.length;
  const threePieces = chipRowWidth("narrow-tight", 3);
  const spanOf = (id: number) => cluster.spans.get(id)!;
  const spanPx = (first: number, last: number) => laneWidth(env.rowWidth, lanes, last - first + 1);

  // Boundaries inside a lane, between consecutive members that touch (not at a join).
  const joinMoments = new Set(item.joins.map((j) => j.at));
  const laneBoundaries: { b: Boundary; lane: number }[] = [];
  cluster.lanes.forEach((lane, i) => {
    for (let k = 1; k < lane.length; k++) {
      if (lane[k - 1].end === lane[k].start && !joinMoments.has(lane[k].start)) laneBoundaries.push({ b: { top: lane[k], bottom: lane[k - 1] }, lane: i });
    }
  });

  /** Where a boundary with a neighbour outside the cluster is drawn on the cluster's edge. */
  const outerBoundary = (b: Boundary, member: DisplayEntry, at: [number, number] | undefined, y: number) => {
    const s = spanOf(member.id);
    const own: [number, number] = [s.first / lanes, (s.last + 1) / lanes];
    const other = at ?? [0, 1];
    const from = Math.max(own[0], other[0]);
    const to = Math.min(own[1], other[1]);
    const [l, r] = to > from ? [from, to] : own;
    const width = (r - l) * env.rowWidth;
    const fits = width >= threePieces;
    const style: CSSProperties = fits
      ? { position: "absolute", top: y, left: `${l * 100}%`, width: `${(r - l) * 100}%` }
      : { position: "absolute", top: y, left: 0, right: 0 };
    return <BoundaryRow key={`outer-${boundaryKey(b)}`} boundary={b} states={states} available={fits ? width : env.rowWidth} style={style} />;
  };

  return (
    <div data-slot="timeline-parallel" className="relative -mt-px sm:-mt-0.5" style={{ height: layout.total }}>
      {cluster.members.map((m) => {
        const s = spanOf(m.id);
        const width = spanPx(s.first, s.last);
        const e = edges.get(m.id);
        const showTop = !m.running && !e?.joinTop && (!e?.sharedTop || (held?.id === m.id && held.edge === "top"));
        const showBottom = !e?.joinBottom && (!e?.sharedBottom || (held?.id === m.id && held.edge === "bottom"));
        const narrow = cardForm(width) !== "full";
        return (
          <div
            key={m.id}
            className="absolute"
            style={{ top: layout.yOf(m.end), height: layout.heightOf(m.id), ...laneCss(lanes, s.first, s.last - s.first + 1) }}
          >
            <EntryCard
              entry={m}
              activity={env.activityOf(m.entry.activity_id)}
              height={layout.heightOf(m.id)}
              width={width}
              single={false}
              background={env.backgroundOf(m.entry.activity_id).style}
              withSeconds={env.withSeconds}
              sharedTop={Boolean(e?.sharedTop)}
              sharedBottom={Boolean(e?.sharedBottom)}
              menu={env.renderCardMenu?.(m.entry, { continueOn: markers.get(m.id) ?? null })}
              className={focusId === m.id ? "qn-entry-focus" : undefined}
            />
            {showTop && <EdgeStrip at="top">{entryChip(env, m, "top", stateOf(states, edgeKey(m.id, "top")), narrow ? 38 : 68, true)}</EdgeStrip>}
            {showBottom && (
              <EdgeStrip at="bottom">{entryChip(env, m, "bottom", stateOf(states, edgeKey(m.id, "bottom")), narrow ? 38 : 68, true)}</EdgeStrip>
            )}
          </div>
        );
      })}
      {laneBoundaries.map(({ b, lane }) => {
        const width = spanPx(lane, lane);
        const narrowLane = cardForm(width) !== "full";
        // centred on its lane, shifted sideways as far as it takes to stay within the cluster's row
        const pieces = env.parallelTracking ? 3 : 1;
        const rowPx = chipRowWidth(chipRowForm(pieces, width, narrowLane), pieces);
        const centre = lane * (width + 4) + width / 2;
        const place: CSSProperties =
          env.rowWidth > 0
            ? { left: Math.max(0, Math.min(centre - rowPx / 2, env.rowWidth - rowPx)), width: rowPx }
            : laneCss(lanes, lane, 1);
        return (
          <BoundaryRow
            key={boundaryKey(b)}
            boundary={b}
            states={states}
            available={width}
            narrowLane={narrowLane}
            style={{ position: "absolute", top: layout.yOf(b.top.start), ...place }}
          />
        );
      })}
      {item.joins.map((j) => {
        const ids = [...j.ends, ...j.starts].map((m) => spanOf(m.id));
        const first = Math.min(...ids.map((s) => s.first));
        const last = Math.max(...ids.map((s) => s.last));
        const width = spanPx(first, last);
        const fits = width >= chipRowWidth("narrow-tight", j.ends.length + j.starts.length + 1);
        return (
          <JoinRow
            key={joinKey(j.at)}
            join={j}
            states={states}
            available={fits ? width : env.rowWidth}
            style={{ position: "absolute", top: layout.yOf(j.at), ...(fits ? laneCss(lanes, first, last - first + 1) : { left: 0, right: 0 }) }}
          />
        );
      })}
      {item.boundaryAbove && outerBoundary(item.boundaryAbove, item.boundaryAbove.bottom, item.boundaryAboveAt, 0)}
      {item.boundaryBelow && outerBoundary(item.boundaryBelow, item.boundaryBelow.top, item.boundaryBelowAt, layout.total)}
    </div>
  );
}

// --- keeping blocks a drag does not touch as they are -------------------------------------------------

// Items are rebuilt on every preview; these compare what a block draws from, so blocks away from the
// dragged edge are not drawn again while it moves.
const sameStyle = (a?: CSSProperties, b?: CSSProperties) => {
  if (a === b) return true;
  if (!a || !b) return false;
  const ka = Object.keys(a) as (keyof CSSProperties)[];
  return ka.length === Object.keys(b).length && ka.every((k) => a[k] === b[k]);
};
const sameBoundary = (a?: Boundary, b?: Boundary) => a === b || (!!a && !!b && a.top === b.top && a.bottom === b.bottom);
const sameEntries = (a: readonly DisplayEntry[], b: readonly DisplayEntry[]) => a.length === b.length && a.every((e, i) => e === b[i]);
const sameJoin = (a: Join, b: Join) => a.at === b.at && sameEntries(a.ends, b.ends) && sameEntries(a.starts, b.starts);

type BoundaryRowProps = Parameters<typeof BoundaryRowView>[0];
export const BoundaryRow = memo(
  BoundaryRowView,
  (a: BoundaryRowProps, b: BoundaryRowProps) =>
    sameBoundary(a.boundary, b.boundary) && a.states === b.states && a.available === b.available && a.narrowLane === b.narrowLane && sameStyle(a.style, b.style),
);

type JoinRowProps = Parameters<typeof JoinRowView>[0];
export const JoinRow = memo(
  JoinRowView,
  (a: JoinRowProps, b: JoinRowProps) => sameJoin(a.join, b.join) && a.states === b.states && a.available === b.available && sameStyle(a.style, b.style),
);

export const ParallelBlock = memo(ParallelBlockView, (a: ParallelProps, b: ParallelProps) => {
  const x = a.item;
  const y = b.item;
  return (
    a.layout === b.layout &&
    sameEntries(x.cluster.members, y.cluster.members) &&
    sameBoundary(x.boundaryAbove, y.boundaryAbove) &&
    sameBoundary(x.boundaryBelow, y.boundaryBelow) &&
    x.joins.length === y.joins.length &&
    x.joins.every((j, i) => sameJoin(j, y.joins[i])) &&
    a.states === b.states &&
    a.heldId === b.heldId &&
    a.heldEdge === b.heldEdge &&
    a.markers === b.markers &&
    a.focusId === b.focusId
  );
});
