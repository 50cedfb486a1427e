"use client";
// The selected day as a vertical timeline, latest at the top: cards, gaps, boundaries, joins and lanes
// of parallel entries, the day total and the "now" line; edges are dragged to correct past time.
import "./timeline.css";
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from "react";
import Link from "next/link";
import { CalendarX2, Maximize2 } from "lucide-react";
import { apiClient } from "@/foundation/api/client";
import type { TimeEntry } from "@/foundation/api/records";
import { cn } from "@/foundation/cn";
import { formatTimeWithSeconds, localDateText } from "@/foundation/format";
import { useActivities, useAreas } from "@/foundation/store/dataStore";
import { tagsMatch } from "@/foundation/tags/tagFilter";
import { useTheme } from "@/foundation/theme/ThemeProvider";
import { buttonVariants } from "@/foundation/ui/button";
import { Spinner } from "@/foundation/ui/bits";
import { useMinWidth } from "@/foundation/ui/hooks";
import { useToast } from "@/foundation/toast/ToastProvider";
import { useTimeTracking } from "@/tracking";
import { useFirstSeenMap, useNow } from "@/tracking-views";
import type { DayData } from "../view/useDayData";
import { liveNowOf, type EdgeCommit, type EdgeDrag, type JoinDrag } from "../drag/dragMath";
import { Magnifier, magnifierModel, magnifierPlace } from "../drag/Magnifier";
import { applyEdgeDrop, applyJoinDrop, edgeRequest, joinRequest, replaceById, type DrawnTimeline } from "../drag/plan";
import { useTimelineDrag, type DragStartContext } from "../drag/useTimelineDrag";
import {
  boundaryKey,
  BoundaryRow,
  edgeKey,
  FilteredBox,
  GapBox,
  joinKey,
  JoinRow,
  ParallelBlock,
  SingleEntry,
  TimelineEnvContext,
  type ContinueOn,
  type GripStates,
  type TimelineEnv,
} from "./Blocks";
import { createBackgroundCache } from "./colours";
import { dayWindow, displayEntries, type DisplayEntry, type TagFilterValue } from "./display";
import { createLayoutCache, singleEntryHeight } from "./geometry";
import { buildTimeline, coveredMs, type Cluster, type GapItem } from "./items";
import { dayTotalText } from "./texts";

export interface DayTimelineProps {
  dayKey: string;
  data: DayData;
  /** The data store is loading the day. */
  storeLoading: boolean;
  fullscreen: boolean;
  parallelTracking: boolean;
  tagFilter?: TagFilterValue | null;
  focusEntryId: number | null;
  onFocusDone(): void;
  /** The card menu of an entry (entry actions). */
  renderCardMenu?: TimelineEnv["renderCardMenu"];
  /** The plus button of a gap. */
  onAddForGap?: (gap: GapItem) => void;
  /** Buttons at the right of the header (add entry). */
  headerActions?: ReactNode;
  /** The empty day's button. */
  emptyAction?: ReactNode;
}

/** Keeps the previous display entry objects where nothing changed, so unchanged cards do not redraw. */
function useStable(entries: DisplayEntry[]): DisplayEntry[] {
  const previous = useRef(new Map<number, DisplayEntry>());
  return useMemo(() => {
    const next = new Map<number, DisplayEntry>();
    const out = entries.map((e) => {
      const p = previous.current.get(e.id);
      const kept = p && p.entry === e.entry && p.start === e.start && p.end === e.end && p.running === e.running ? p : e;
      next.set(e.id, kept);
      return kept;
    });
    previous.current = next;
    return out;
  }, [entries]);
}

function useWidth<T extends HTMLElement>(): [RefObject<T | null>, number] {
  const ref = useRef<T>(null);
  const [width, setWidth] = useState(0);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    setWidth(el.clientWidth);
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => setWidth(el.clientWidth));
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  return [ref, width];
}

const NO_ENTRIES: TimeEntry[] = [];

const messageOf = (error: unknown, fallback: string) => (error instanceof Error && error.message ? error.message : fallback);

export function DayTimeline(props: DayTimelineProps) {
  const { dayKey, data, fullscreen, parallelTracking, tagFilter } = props;
  const { activities, refetchActivities } = useActivities();
  const { areas } = useAreas();
  const { refreshCurrentTracking } = useTimeTracking();
  const { resolvedTheme } = useTheme();
  const { showToast } = useToast();
  const withSeconds = useMinWidth(420);
  const day = useMemo(() => dayWindow(dayKey), [dayKey]);
  const listIsForDay = data.listKey === dayKey;
  const list = listIsForDay ? data.list : NO_ENTRIES;

  const runningIds = useMemo(() => list.filter((e) => !e.end_time && e.is_active).map((e) => e.id), [list]);
  const firstSeen = useFirstSeenMap(runningIds);
  const isToday = dayKey === localDateText(new Date());
  // Today's timeline (or one with a running entry) moves with the shared clock; another day's only
  // when its list changes, so a drag there recomputes nothing but the preview.
  const live = isToday || runningIds.length > 0;
  const tick = useNow(live);
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const settled = useMemo(() => Date.now(), [list, dayKey, live]);
  const now = live ? tick : settled;

  const computed = useMemo(() => displayEntries(list, day, now, (id) => firstSeen.get(id)), [list, day, now, firstSeen]);
  const display = useStable(computed);

  const [rowRef, rowWidth] = useWidth<HTMLDivElement>();
  const layoutCache = useRef(createLayoutCache());
  const latest = useRef<DragStartContext | null>(null);
  const [markers, setMarkers] = useState<Map<number, ContinueOn>>(new Map());
  const [burst, setBurst] = useState<{ x: number; y: number; key: number } | null>(null);
  useEffect(() => setMarkers(new Map()), [dayKey]);

  // --- commits ---------------------------------------------------------------------------------------
  const { setList, reload } = data;
  const listRef = useRef(data.list);
  listRef.current = data.list;
  const failed = useCallback(
    (before: TimeEntry[], error: unknown) => {
      console.error("Timeline change refused:", error);
      setList(() => before);
      void reload();
      showToast(messageOf(error, "Could not save the change"), "error");
    },
    [setList, reload, showToast],
  );

  const onCommitEdge = useCallback(
    async (plan: EdgeDrag, commit: EdgeCommit, pointer: { x: number; y: number }) => {
      if (commit.closedGap) setBurst({ x: window.innerWidth / 2, y: pointer.y, key: Date.now() });
      const newStart = plan.edge === "bottom" ? commit.time : null;
      const newEnd = plan.edge === "top" ? commit.time : null;
      const marker: ContinueOn = newStart === day.start ? "previous" : newEnd === day.end ? "next" : null;
      setMarkers(marker ? new Map([[plan.entry.id, marker]]) : new Map());
      const before = listRef.current;
      setList((l) => applyEdgeDrop(l, plan, commit.time));
      const request = edgeRequest(plan, commit.time, dayKey);
      try {
        if (request.method === "adjustBoundary") await apiClient.adjustBoundary(request.body);
        else await apiClient.updateEntry(request.body);
      } catch (error) {
        failed(before, error);
      } finally {
        void refetchActivities();
        void refreshCurrentTracking();
      }
    },
    [day, dayKey, setList, failed, refetchActivities, refreshCurrentTracking],
  );

  const onCommitJoin = useCallback(
    async (plan: JoinDrag, time: number) => {
      setMarkers(new Map());
      const before = listRef.current;
      setList((l) => applyJoinDrop(l, plan, time));
      try {
        const { at, edges } = joinRequest(plan, time);
        const answer = await apiClient.moveJoin(at, edges);
        setList((l) => replaceById(l, answer?.entries ?? []));
      } catch (error) {
        failed(before, error);
      } finally {
        void refreshCurrentTracking();
      }
    },
    [setList, failed, refreshCurrentTracking],
  );

  // Where the timeline stands, read once when a drag begins (reading it while drawing each preview
  // would lay out the whole page every frame).
  const timelineLeft = useRef(0);
  const drag = useTimelineDrag({
    begin: () => {
      timelineLeft.current = rowRef.current?.getBoundingClientRect().left ?? 0;
      return latest.current!;
    },
    onCommitEdge,
    onCommitJoin,
  });
  const view = drag.view;
  const shown = view ? view.entries : display;

  const matches = useMemo(
    () => (tagFilter && tagFilter.chosen.length > 0 ? (e: DisplayEntry) => tagsMatch(e.entry.tags, tagFilter.chosen, tagFilter.match) : null),
    [tagFilter],
  );
  const timeline = useMemo(
    () =>
      buildTimeline({
        entries: shown,
        day,
        now,
        matches,
        preferredLanes: view?.lanes ?? null,
        facingGapId: view?.facingGapId ?? null,
      }),
    [shown, day, now, matches, view?.lanes, view?.facingGapId],
  );

  const clusterIndex = useMemo(() => {
    const byMember = new Map<number, Cluster>();
    for (const c of timeline.clusters) if (c.members.length > 1) for (const m of c.members) byMember.set(m.id, c);
    return byMember;
  }, [timeline]);
  const layoutOf = useCallback(
    (c: Cluster) => layoutCache.current.get(c, rowWidth, timeline.moments),
    [rowWidth, timeline.moments],
  );
  const drawn: DrawnTimeline = useMemo(
    () => ({
      items: timeline.items,
      rowWidth,
      clusterOf(id) {
        const cluster = clusterIndex.get(id);
        return cluster ? { cluster, layout: layoutOf(cluster) } : null;
      },
    }),
    [timeline.items, rowWidth, clusterIndex, layoutOf],
  );
  if (!view) latest.current = { ctx: { day, entries: display, liveNow: liveNowOf(display, now) }, drawn, lanes: timeline.laneOf };

  const backgroundOf = useMemo(() => createBackgroundCache(activities, areas, resolvedTheme), [activities, areas, resolvedTheme]);
  const activityById = useMemo(() => new Map(activities.map((a) => [a.id, a])), [activities]);
  const env: TimelineEnv = useMemo(
    () => ({
      day,
      rowWidth,
      withSeconds,
      parallelTracking,
      activityOf: (id) => activityById.get(id),
      backgroundOf,
      grip: drag.handleProps,
      renderCardMenu: props.renderCardMenu,
      onAddForGap: fullscreen ? undefined : props.onAddForGap,
    }),
    [day, rowWidth, withSeconds, parallelTracking, activityById, backgroundOf, drag.handleProps, props.renderCardMenu, props.onAddForGap, fullscreen],
  );

  // The look of each handle: pressed or pulsing under a finger, ringed while its drag runs.
  const states: GripStates = useMemo(() => {
    const m = new Map<string, "pressed" | "pulsing" | "dragging">();
    if (drag.pressed) m.set(drag.pressed.key, drag.pressed.pulsing ? "pulsing" : "pressed");
    const plan = view?.plan;
    if (plan?.kind === "join") m.set(joinKey(plan.at), "dragging");
    else if (plan?.kind === "edge") {
      m.set(edgeKey(plan.entry.id, plan.edge), "dragging");
      if (plan.partner) {
        const [lower, upper] = plan.edge === "top" ? [plan.entry, plan.partner] : [plan.partner, plan.entry];
        m.set(boundaryKey({ top: upper, bottom: lower }), "dragging");
      }
    }
    return m;
  }, [drag.pressed, view?.plan]);
  const held = view?.plan.kind === "edge" ? { id: view.plan.entry.id, edge: view.plan.edge } : null;

  // --- focus on an entry opened from a list ------------------------------------------------------
  const [focusId, setFocusId] = useState<number | null>(null);
  const { focusEntryId, onFocusDone } = props;
  const shownForDay = listIsForDay && !data.loading;
  useEffect(() => {
    if (focusEntryId === null || !shownForDay) return;
    const el = rowRef.current?.querySelector<HTMLElement>(`[data-entry-id="${focusEntryId}"]`);
    onFocusDone();
    if (!el) return;
    el.scrollIntoView({ behavior: "smooth", block: "center" });
    let started = false;
    const start = () => {
      if (started) return;
      started = true;
      setFocusId(focusEntryId);
      setTimeout(() => setFocusId((id) => (id === focusEntryId ? null : id)), 1600);
    };
    const canObserve = typeof window !== "undefined" && "onscrollend" in window;
    if (canObserve) window.addEventListener("scrollend", start, { once: true });
    const fallback = setTimeout(start, canObserve ? 800 : 700);
    return () => {
      clearTimeout(fallback);
      if (canObserve) window.removeEventListener("scrollend", start);
    };
  }, [focusEntryId, shownForDay, onFocusDone, rowRef]);

  useEffect(() => {
    if (!burst) return;
    const t = setTimeout(() => setBurst(null), 1000);
    return () => clearTimeout(t);
  }, [burst]);

  // --- drawing -----------------------------------------------------------------------------------
  const hasEntries = display.length > 0;
  const loadingNow =
    data.loading || !listIsForDay || (!hasEntries && props.storeLoading);
  const total = coveredMs(matches ? shown.filter(matches) : shown);
  const headerActions = fullscreen ? null : props.headerActions;

  const nowLine = isToday && (
    <NowLine time={view ? Math.max(now, view.liveNow) : liveNowOf(display, now)} red={Boolean(view?.nearNow)} />
  );

  let body: ReactNode;
  if (loadingNow) {
    body = (
      <div role="status" className="flex items-center justify-center gap-2 py-16 text-muted-foreground">
        <Spinner />
        Loading...
      </div>
    );
  } else if (!hasEntries) {
    body = (
      <div className="flex flex-col items-center gap-2 py-16 text-center">
        <CalendarX2 aria-hidden className="size-10 text-muted-foreground" />
        <h2 className="text-lg font-semibold">No time tracked</h2>
        <p className="text-sm text-muted-foreground">No entries for this day. Start tracking or add an entry manually.</p>
        {fullscreen ? null : props.emptyAction}
      </div>
    );
  } else {
    body = timeline.items.map((item, i) => {
      switch (item.type) {
        case "entry":
          return (
            <SingleEntry
              key={item.id}
              entry={item.entry}
              height={singleEntryHeight(item.entry, rowWidth)}
              sharedTop={timeline.edges.get(item.entry.id)?.sharedTop === true}
              sharedBottom={timeline.edges.get(item.entry.id)?.sharedBottom === true}
              joinTop={timeline.edges.get(item.entry.id)?.joinTop === true}
              joinBottom={timeline.edges.get(item.entry.id)?.joinBottom === true}
              topState={states.get(edgeKey(item.entry.id, "top")) ?? "rest"}
              bottomState={states.get(edgeKey(item.entry.id, "bottom")) ?? "rest"}
              held={held?.id === item.entry.id ? held.edge : null}
              continueOn={markers.get(item.entry.id) ?? null}
              focus={focusId === item.entry.id}
            />
          );
        case "gap":
          return <GapBox key={item.id} gap={item} first={i === 0} />;
        case "shared-boundary":
          return <BoundaryRow key={item.id} boundary={item} states={states} />;
        case "join":
          return <JoinRow key={item.id} join={item} states={states} />;
        case "parallel":
          return (
            <ParallelBlock
              key={item.id}
              item={item}
              layout={layoutOf(item.cluster)}
              edges={timeline.edges}
              states={states}
              heldId={held?.id ?? null}
              heldEdge={held?.edge ?? null}
              markers={markers}
              focusId={focusId}
            />
          );
        case "filtered":
          return <FilteredBox key={item.id} count={item.count} durationMs={item.durationMs} />;
      }
    });
  }

  const magnifier =
    view && view.plan.kind === "edge"
      ? (() => {
          const model = magnifierModel(view.plan, view.time, (e) => backgroundOf(e.entry.activity_id).solid);
          const place = magnifierPlace({ x: view.pointerX, y: view.pointerY }, timelineLeft.current, {
            width: window.innerWidth,
            height: window.innerHeight,
          });
          return <Magnifier model={model} {...place} />;
        })()
      : null;

  return (
    <TimelineEnvContext.Provider value={env}>
      <section aria-label="Day timeline" data-slot="day-timeline" data-dragging={view ? "true" : undefined} data-drag-time={view?.time}>
        {(hasEntries || headerActions || !fullscreen) && (
          <div className="flex items-center justify-between gap-3 py-3">
            <div>
              {hasEntries && !loadingNow && (
                <>
                  <div className="text-xs font-medium uppercase tracking-wide text-muted-foreground">Total tracked</div>
                  <div data-slot="day-total" className="text-xl font-semibold tabular-nums">
                    {dayTotalText(total)}
                  </div>
                </>
              )}
            </div>
            <div className="flex items-center gap-2">
              {!fullscreen && (
                <Link href="/track?fullscreen=history" aria-label="Fullscreen" title="Fullscreen" className={buttonVariants({ variant: "ghost", size: "icon" })}>
                  <Maximize2 />
                </Link>
              )}
              {headerActions}
            </div>
          </div>
        )}
        <div ref={rowRef} className={cn("relative pb-8", view && "select-none")}>
          {!loadingNow && hasEntries && nowLine}
          {body}
        </div>
        {magnifier}
        {burst && (
          <span
            key={burst.key}
            aria-hidden
            className="qn-gap-burst pointer-events-none fixed z-[70] size-24 rounded-full border-4 border-yellow-400 bg-yellow-300/40"
            style={{ left: burst.x, top: burst.y }}
          />
        )}
      </section>
    </TimelineEnvContext.Provider>
  );
}

function NowLine({ time, red }: { time: number; red: boolean }) {
  return (
    <div data-slot="now-line" data-near={red ? "true" : undefined} className="relative mb-4 flex items-center gap-2">
      <span className={cn("h-px flex-1", red ? "bg-red-500" : "bg-primary/60")} />
      <span
        className={cn(
          "rounded-full px-2 py-0.5 text-xs font-semibold tabular-nums",
          red ? "bg-red-500 text-white" : "bg-primary/15 text-primary",
        )}
      >
        {red ? "Now · " : "Now "}
        {formatTimeWithSeconds(time)}
      </span>
      <span className={cn("h-px w-4", red ? "bg-red-500" : "bg-primary/60")} />
    </div>
  );
}
