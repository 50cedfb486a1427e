"use client";
// The default view of the track page: every trackable activity is a tile on a grid as wide as the
// width allows; the arrangement is kept per user on the service on a logical grid of 12 columns in
// the same reading order. Dragging a tile (mouse, or press and hold on touch) moves it. Only the rows
// near the viewport are in the page (with hundreds of activities the rest would cost a tap its
// frame), in reading order, so the keyboard walks the tiles as the grid reads.
import { memo, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import Link from "next/link";
import {
  DndContext,
  DragOverlay,
  MouseSensor,
  TouchSensor,
  useDraggable,
  useSensor,
  useSensors,
  type DragEndEvent,
  type DragMoveEvent,
  type DragStartEvent,
} from "@dnd-kit/core";
import type { Activity, Area, TilePosition, TimeEntry } from "@/foundation/api/records";
import { entityPalette } from "@/foundation/colors";
import { useDisplayedOnline } from "@/foundation/connectivity";
import { useAuth } from "@/foundation/session/auth";
import { dataStore, useDataStore } from "@/foundation/store/dataStore";
import { useReducedAnimations } from "@/foundation/theme/reducedAnimations";
import { useTheme } from "@/foundation/theme/ThemeProvider";
import { buttonVariants } from "@/foundation/ui/button";
import { haptics } from "@/foundation/ui/haptics";
import { useTimeTracking } from "@/tracking";
import { ActivityIcon } from "../icons/ActivityIcon";
import { useActivityTap } from "../track/useActivityTap";
import { ActivityTile, type ActivityTileProps } from "./ActivityTile";
import {
  TILE_GAP,
  drawnRows,
  dropTile,
  gridWidth,
  hitTest,
  liftOpensMenu,
  logicalCell,
  logicalIndex,
  placeTiles,
  rowsInView,
  tileColumns,
  tileRetryDelay,
  visualCell,
  type PlacedTile,
} from "./tileLayout";
import { createTileSaveQueue } from "./tileSaveQueue";

export interface TilesGridProps {
  activities: Activity[];
  categories: Area[];
  useAreas: boolean;
  fullscreen?: boolean;
  tileSize: string;
  /** Width in px to lay out for; 0 measures the grid's own box. */
  availableWidth?: number;
  /** The options menu of a tile, when the page offers one. */
  renderOptions?: (activity: Activity, openRequest: number) => ReactNode;
}

const DRAG_DISTANCE_PX = 5;
const TOUCH_HOLD_MS = 500;
const TOUCH_SLOP_PX = 10;
const PRESS_RING_AFTER_MS = 100;

const isTouch = (event: Event | null): boolean => typeof TouchEvent !== "undefined" && event instanceof TouchEvent;

function pointerOf(event: DragMoveEvent | DragEndEvent): { x: number; y: number } | null {
  const start = event.activatorEvent as MouseEvent | TouchEvent | null;
  if (!start) return null;
  const origin = "touches" in start ? (start.touches[0] ?? start.changedTouches[0]) : start;
  if (!origin) return null;
  return { x: origin.clientX + event.delta.x, y: origin.clientY + event.delta.y };
}

/** Measures a box's width once per animation frame of a resize burst. */
function useMeasuredWidth(ref: React.RefObject<HTMLElement | null>, enabled: boolean): number {
  const [width, setWidth] = useState(0);
  useEffect(() => {
    const node = ref.current;
    if (!enabled || !node || typeof ResizeObserver === "undefined") return;
    let frame: number | null = null;
    const measure = () => {
      frame = null;
      const next = Math.floor(node.getBoundingClientRect().width);
      setWidth((w) => (w === next ? w : next));
    };
    const observer = new ResizeObserver(() => {
      if (frame === null) frame = requestAnimationFrame(measure);
    });
    observer.observe(node);
    measure();
    return () => {
      observer.disconnect();
      if (frame !== null) cancelAnimationFrame(frame);
    };
  }, [ref, enabled]);
  return width;
}

type TileCellProps = Omit<ActivityTileProps, "style" | "dragProps"> & {
  left: number;
  top: number;
};

/** A tile at its place on the grid, draggable; memoised so a tap repaints only the tiles it changes. */
const TileCell = memo(function TileCell({ left, top, ...tile }: TileCellProps) {
  const { setNodeRef, listeners } = useDraggable({ id: tile.activity.id });
  return (
    <div
      ref={setNodeRef}
      {...listeners}
      className="absolute touch-manipulation"
      style={{ left, top, width: tile.tileSize, height: tile.tileSize }}
    >
      <ActivityTile {...tile} />
    </div>
  );
});

export function TilesGrid({ activities, categories, useAreas, fullscreen, tileSize: choice, availableWidth = 0, renderOptions }: TilesGridProps) {
  const { tap } = useActivityTap();
  const { runningEntries } = useTimeTracking();
  const { user } = useAuth();
  const online = useDisplayedOnline();
  const { isReduced } = useReducedAnimations();
  const { resolvedTheme } = useTheme();
  const storePositions = useDataStore((s) => s.tilePositions);
  const fetchedAt = useDataStore((s) => s.tilePositionsFetchedAt);
  const fromServer = useDataStore((s) => s.tilePositionsFromServer);
  const loadingPositions = useDataStore((s) => s.isLoadingTilePositions);

  const box = useRef<HTMLDivElement | null>(null);
  const measured = useMeasuredWidth(box, true);
  const width = availableWidth > 0 ? availableWidth : measured;
  const { cols, tileSize: t } = useMemo(() => (width > 0 ? tileColumns(width, choice) : { cols: 12, tileSize: 100 }), [width, choice]);
  const [windowHeight, setWindowHeight] = useState(0);
  useEffect(() => {
    const read = () => setWindowHeight(window.innerHeight);
    read();
    window.addEventListener("resize", read);
    return () => window.removeEventListener("resize", read);
  }, []);

  // --- positions -------------------------------------------------------------------------------------
  const [local, setLocal] = useState<TilePosition[]>(storePositions);
  useEffect(() => setLocal(storePositions), [storePositions]);

  // A refetched list brings new records for every activity; equal ones keep the old record, so
  // only the tiles whose activity really changed are drawn again.
  const previousRecords = useRef(new Map<number, { record: Activity; text: string }>());
  const trackable = useMemo(() => {
    const next = new Map<number, { record: Activity; text: string }>();
    const list = activities
      .filter((a) => a.trackable !== false)
      .map((a) => {
        const text = JSON.stringify(a);
        const before = previousRecords.current.get(a.id);
        const record = before && before.text === text ? before.record : a;
        next.set(a.id, { record, text });
        return record;
      });
    previousRecords.current = next;
    return list;
  }, [activities]);
  const trackableIds = useMemo(() => trackable.map((a) => a.id), [trackable]);

  const queue = useMemo(() => createTileSaveQueue((positions) => dataStore.saveTilePositions(positions)), []);
  useEffect(() => () => queue.dispose(), [queue]);

  useEffect(() => {
    dataStore.fetchTilePositions().catch((error) => console.error("Failed to fetch tile positions:", error));
  }, []);
  const loadRetries = useRef(0);
  useEffect(() => {
    if (fromServer) {
      loadRetries.current = 0;
      return;
    }
    if (!online || loadingPositions) return;
    const timer = setTimeout(() => {
      loadRetries.current++;
      dataStore.fetchTilePositions(true).catch((error) => console.error("Failed to fetch tile positions:", error));
    }, tileRetryDelay(loadRetries.current));
    return () => clearTimeout(timer);
  }, [fromServer, online, loadingPositions, fetchedAt]);

  const seenIds = useRef<Set<number> | null>(null);
  const autoPlaced = useRef(new Map<number, TilePosition>());
  useEffect(() => {
    seenIds.current ??= new Set(trackableIds);
    if (!fromServer) return;
    seenIds.current = new Set(trackableIds);
    const known = new Map<number, TilePosition>();
    for (const p of [...storePositions, ...local, ...autoPlaced.current.values()]) if (!known.has(p.activityId)) known.set(p.activityId, p);
    const missing = trackableIds.filter((id) => !known.has(id));
    if (missing.length === 0) return;
    const placed = placeTiles(trackableIds, [...known.values()]);
    const added = missing.map((id) => ({ activityId: id, ...placed.get(id)! }));
    for (const p of added) autoPlaced.current.set(p.activityId, p);
    setLocal((prev) => [...prev, ...added]);
    // The whole arrangement goes with the new places: a service that keeps the posted list as the
    // user's list would otherwise forget every other tile's place.
    void queue.save(trackableIds.map((id) => ({ activityId: id, ...placed.get(id)! })));
  }, [trackableIds, storePositions, local, fromServer, queue]);

  // --- layout ------------------------------------------------------------------------------------------
  const placed: PlacedTile[] = useMemo(() => {
    const cells = placeTiles(trackableIds, local);
    return trackableIds.map((id) => ({ activityId: id, index: logicalIndex(cells.get(id)!) }));
  }, [trackableIds, local]);
  const rows = useMemo(
    () => drawnRows(placed.map((p) => visualCell(p.index, cols).row), { fullscreen, windowHeight, tile: t }),
    [placed, cols, fullscreen, windowHeight, t],
  );

  const byId = useMemo(() => new Map(trackable.map((a) => [a.id, a])), [trackable]);
  const runningOf = useMemo(() => {
    const map = new Map<number, TimeEntry>();
    for (const e of runningEntries) if (!map.has(e.activity_id)) map.set(e.activity_id, e);
    return map;
  }, [runningEntries]);
  // The same colours keep the same array, so unchanged tiles are not drawn again.
  const previousColours = useRef(new Map<number, string[]>());
  const discColours = useMemo(() => {
    const map = new Map<number, string[]>();
    for (const a of trackable) {
      const shares = useAreas ? entityPalette.categoryColours(a.assignments, categories) : [];
      const colours = entityPalette.displayColours(shares, a);
      const before = previousColours.current.get(a.id);
      map.set(a.id, before && before.join() === colours.join() ? before : colours);
    }
    previousColours.current = map;
    return map;
  }, [trackable, categories, useAreas]);

  // --- dragging ----------------------------------------------------------------------------------------
  const sensors = useSensors(
    useSensor(MouseSensor, { activationConstraint: { distance: DRAG_DISTANCE_PX } }),
    useSensor(TouchSensor, { activationConstraint: { delay: TOUCH_HOLD_MS, tolerance: TOUCH_SLOP_PX } }),
  );
  const [dragId, setDragId] = useState<number | null>(null);
  const [hovered, setHovered] = useState<number | null>(null);
  const justDropped = useRef(false);
  const grid = useRef<HTMLDivElement | null>(null);

  // --- the rows kept in the page -----------------------------------------------------------------------
  const step = t + TILE_GAP;
  const rowCount = rows.end - rows.first;
  const layoutRef = useRef({ step, rowCount });
  layoutRef.current = { step, rowCount };
  const [range, setRange] = useState<{ from: number; to: number } | null>(null);
  const shown = fetchedAt !== null && trackable.length > 0;
  useEffect(() => {
    if (!shown) return;
    let frame: number | null = null;
    const measure = () => {
      frame = null;
      const node = grid.current;
      if (!node) return;
      const { step: s, rowCount: n } = layoutRef.current;
      const next = rowsInView(node.getBoundingClientRect().top, window.innerHeight, s, n);
      setRange((r) => (r && r.from === next.from && r.to === next.to ? r : next));
    };
    // Any scroller (the page, or the fullscreen pane) moves the grid in the viewport.
    const onMove = () => {
      if (frame === null) frame = requestAnimationFrame(measure);
    };
    document.addEventListener("scroll", onMove, { capture: true, passive: true });
    window.addEventListener("resize", onMove);
    measure();
    return () => {
      document.removeEventListener("scroll", onMove, { capture: true });
      window.removeEventListener("resize", onMove);
      if (frame !== null) cancelAnimationFrame(frame);
    };
  }, [shown, step, rowCount]);
  // The focused tile stays in the page when the rows move, so the keyboard never loses its place
  // (a ref: focus within the drawn rows needs no drawing).
  const focused = useRef<number | null>(null);
  const onFocusCapture = useCallback((event: React.FocusEvent<HTMLDivElement>) => {
    const id = Number((event.target as HTMLElement).closest?.("[data-activity-id]")?.getAttribute("data-activity-id"));
    focused.current = Number.isFinite(id) ? id : null;
  }, []);

  const targetAt = useCallback(
    (point: { x: number; y: number } | null): number | null => {
      const node = grid.current;
      if (!point || !node) return null;
      const r = node.getBoundingClientRect();
      const cell = hitTest(point, { left: r.left, top: r.top, width: r.width }, { cols, tile: t, firstRow: rows.first });
      return cell ? cols * cell.row + cell.col : null;
    },
    [cols, t, rows.first],
  );

  const preview = useMemo(() => (dragId !== null && hovered !== null ? dropTile(placed, dragId, hovered) : new Map<number, number>()), [dragId, hovered, placed]);

  const endDrag = () => {
    setDragId(null);
    setHovered(null);
    justDropped.current = true;
    requestAnimationFrame(() => (justDropped.current = false));
  };

  const onDragStart = (event: DragStartEvent) => {
    setDragId(Number(event.active.id));
    setPressRing(null);
    if (isTouch(event.activatorEvent)) haptics.medium();
  };
  const onDragMove = (event: DragMoveEvent) => setHovered(targetAt(pointerOf(event)));
  // A touch held until the drag began and lifted in place asks for the tile's menu.
  const [menuRequest, setMenuRequest] = useState<{ activityId: number; n: number } | null>(null);
  const onDragEnd = (event: DragEndEvent) => {
    const target = targetAt(pointerOf(event));
    const dragged = Number(event.active.id);
    endDrag();
    if (renderOptions && liftOpensMenu(isTouch(event.activatorEvent), event.delta)) {
      setMenuRequest((r) => ({ activityId: dragged, n: (r?.n ?? 0) + 1 }));
      return;
    }
    if (target === null) return;
    const moved = dropTile(placed, dragged, target);
    if (moved.size === 0) return;
    const positions = [...moved].map(([activityId, index]) => ({ activityId, ...logicalCell(index) }));
    setLocal((prev) => [...positions, ...prev.filter((p) => !moved.has(p.activityId))]);
    dataStore.saveTilePositions(positions).catch((error) => console.error("Failed to save tile positions:", error));
  };

  // --- taps and the press ring ------------------------------------------------------------------------
  const [pressRing, setPressRing] = useState<number | null>(null);
  const pressTimer = useRef<{ timer: ReturnType<typeof setTimeout>; x: number; y: number } | null>(null);
  const clearPress = () => {
    if (pressTimer.current) clearTimeout(pressTimer.current.timer);
    pressTimer.current = null;
    setPressRing(null);
  };
  const onTouchStart = useCallback((event: React.TouchEvent<HTMLDivElement>) => {
    const id = Number(event.currentTarget.dataset.activityId);
    const touch = event.touches[0];
    if (pressTimer.current) clearTimeout(pressTimer.current.timer);
    pressTimer.current = { timer: setTimeout(() => setPressRing(id), PRESS_RING_AFTER_MS), x: touch?.clientX ?? 0, y: touch?.clientY ?? 0 };
  }, []);
  const onTouchMove = useCallback((event: React.TouchEvent<HTMLDivElement>) => {
    const start = pressTimer.current;
    const touch = event.touches[0];
    if (start && touch && (Math.abs(touch.clientX - start.x) > TOUCH_SLOP_PX || Math.abs(touch.clientY - start.y) > TOUCH_SLOP_PX)) clearPress();
  }, []);
  const onTouchEnd = useCallback(() => clearPress(), []);

  const dragging = useRef<number | null>(null);
  dragging.current = dragId;
  const onClick = useCallback(
    (event: React.MouseEvent<HTMLDivElement>) => {
      if (dragging.current !== null || justDropped.current) return;
      if ((event.target as HTMLElement).closest("[data-tile-options]")) return;
      const id = Number(event.currentTarget.dataset.activityId);
      if (Number.isFinite(id)) void tap(id);
    },
    [tap],
  );

  // --- drawing -----------------------------------------------------------------------------------------
  if (fetchedAt === null) return <div className="py-10 text-center text-sm text-muted-foreground">Loading...</div>;
  if (trackable.length === 0) {
    return (
      <div className="flex flex-col items-center gap-3 py-10 text-center">
        <p className="text-sm text-muted-foreground">No trackable activities yet.</p>
        <Link href="/settings/activities" className={buttonVariants({ variant: "default" })}>
          Create Activity
        </Link>
      </div>
    );
  }

  const gw = gridWidth(cols, t);
  const view = range ?? rowsInView(0, typeof window === "undefined" ? 0 : window.innerHeight, step, rowCount);
  const inView = (index: number) => {
    const row = visualCell(index, cols).row - rows.first;
    return row >= view.from && row < view.to;
  };
  const boxPadding = fullscreen ? 0 : Math.min(Math.max(0, Math.floor((measured - gw) / 2)), 16);
  const taken = new Set(placed.map((p) => p.index));
  const empties: number[] = [];
  for (let row = rows.first + view.from; row < rows.first + view.to; row++) {
    for (let col = 0; col < cols; col++) if (!taken.has(row * cols + col)) empties.push(row * cols + col);
  }
  // In the page: the tiles near the viewport (where they are, or where a drag would move them), the
  // dragged and the focused tile, and one whose menu was asked for; in reading order.
  const drawn = placed
    .filter(({ activityId, index }) => {
      if (activityId === dragId || activityId === focused.current || activityId === menuRequest?.activityId) return true;
      const to = preview.get(activityId);
      return inView(index) || (to !== undefined && to !== index && inView(to));
    })
    .sort((a, b) => a.index - b.index);
  const draggedActivity = dragId !== null ? byId.get(dragId) : undefined;
  const showRemaining = user?.goal_remaining_enabled === true;

  return (
    <div ref={box} className="w-full" data-testid="tiles-grid" style={{ paddingBlock: boxPadding }}>
      <DndContext sensors={sensors} onDragStart={onDragStart} onDragMove={onDragMove} onDragEnd={onDragEnd} onDragCancel={endDrag}>
        <div
          ref={grid}
          onFocusCapture={onFocusCapture}
          className="relative mx-auto"
          style={{ width: gw, height: rowCount * step - TILE_GAP }}
          data-columns={cols}
          data-tile-size={t}
        >
          {empties.map((index) => {
            const cell = visualCell(index, cols);
            const target = hovered === index && !preview.has(placed.find((p) => p.index === index)?.activityId ?? -1);
            return (
              <div
                key={`empty-${index}`}
                aria-hidden
                className={`absolute rounded-2xl border border-dashed ${target ? "border-primary bg-primary/5" : "border-border/40"}`}
                style={{ left: cell.col * step, top: (cell.row - rows.first) * step, width: t, height: t }}
              />
            );
          })}
          {drawn.map(({ activityId, index }) => {
            const activity = byId.get(activityId)!;
            const cell = visualCell(index, cols);
            const entry = runningOf.get(activityId) ?? null;
            const to = preview.get(activityId);
            const shift =
              to !== undefined && to !== index && activityId !== dragId
                ? { x: (visualCell(to, cols).col - cell.col) * step, y: (visualCell(to, cols).row - cell.row) * step }
                : null;
            return (
              <TileCell
                key={`${activityId}-${cols}`}
                left={cell.col * step}
                top={(cell.row - rows.first) * step}
                activity={activity}
                running={entry !== null}
                runningStart={entry ? (entry.today_start_time ?? entry.start_time) : null}
                tileSize={t}
                fullscreen={fullscreen}
                reducedAnimations={isReduced}
                discColours={discColours.get(activityId)!}
                dark={resolvedTheme === "dark"}
                showRemaining={showRemaining}
                dragging={dragId === activityId}
                dropTarget={dragId !== null && hovered === index && dragId !== activityId && !preview.has(activityId)}
                shift={shift}
                pressRing={pressRing === activityId}
                renderOptions={renderOptions}
                menuRequest={menuRequest?.activityId === activityId ? menuRequest.n : 0}
                onClick={onClick}
                onTouchStart={onTouchStart}
                onTouchMove={onTouchMove}
                onTouchEnd={onTouchEnd}
              />
            );
          })}
        </div>
        <DragOverlay dropAnimation={null}>
          {draggedActivity ? (
            <div
              className="flex flex-col items-center justify-center gap-1 rounded-2xl border bg-card shadow-xl"
              style={{ width: t, height: t, transform: "translate3d(0,0,0)" }}
            >
              <ActivityIcon icon={draggedActivity.icon} iconColor={draggedActivity.icon_color} size={Math.round((32 * t) / 100)} showFallback={false} />
              <span className="truncate px-1 font-medium" style={{ fontSize: Math.round((14 * t) / 100) }}>
                {draggedActivity.name}
              </span>
            </div>
          ) : null}
        </DragOverlay>
      </DndContext>
    </div>
  );
}

