"use client";
// The route "/track": the user's activities as tiles with today's (or the period's) time, goals and
// live clocks; one tap starts, stops or switches tracking.
import { Suspense, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import Link from "next/link";
import { useRouter } from "next/navigation";
import { Maximize2, X } from "lucide-react";
import { apiClient } from "@/foundation/api/client";
import { HistoryView } from "@/history";
import type { Activity } from "@/foundation/api/records";
import { useDisplayedOnline } from "@/foundation/connectivity";
import { firstDayOfWeek, localDateText } from "@/foundation/format";
import { useAuth } from "@/foundation/session/auth";
import { readLocal, writeLocal } from "@/foundation/storage";
import { dataStore, useActivities, useAreas } from "@/foundation/store/dataStore";
import { useBackStackEntry } from "@/foundation/backstack/BackStackProvider";
import { getCurrentWindow, isDesktopShell, reportWindowFailure } from "@/foundation/shell";
import { useMinWidth } from "@/foundation/ui/hooks";
import { isLinuxUserAgent } from "@/tracking/desktop";
import { POMODORO_NUDGE_THRESHOLD, trackingStartCount, useOfflineSyncStatus, useTimeTracking } from "@/tracking";
import { TilesGrid } from "../tiles/TilesGrid";
import { TILE_GAP, tileColumns, type TileSizeChoice } from "../tiles/tileLayout";
import { periodRecords, type PeriodFigures } from "./periodRecords";
import { PeriodDropdown, TimePeriodTabs, type TimePeriod } from "./TimePeriodTabs";
import { TileSizeMenu } from "./TileSizeMenu";
import { ViewModeDropdown, ViewModeTabs, shownViewMode, viewModeValues, type ViewMode } from "./ViewModeTabs";
import { ActivityList } from "../lists/ActivityLists";
import { FullscreenOverlay } from "../fullscreen/FullscreenOverlay";
import type { FullscreenPane } from "../fullscreen/gestures";
import { ActivityDeleteDialog, ActivityOptionsMenu } from "./activityOptions";

export const trackPageKeys = {
  viewMode: "activities-view-mode",
  period: "activities-time-period",
  tileSize: "activities-tile-size",
  scroll: "activities-view-scroll-positions",
} as const;

const periods: readonly TimePeriod[] = ["day", "week", "month", "year"];
const tileSizeValues: readonly TileSizeChoice[] = ["small", "medium", "large", "xlarge"];
const DATE_CHECK_MS = 60_000;
const PAGE_PADDING = 16;
/** The tiles card's padding and border on both sides. */
const CARD_CHROME = 2 * 12 + 2;

function readChoice<T extends string>(key: string, values: readonly T[], fallback: T): T {
  const stored = readLocal(key);
  return values.includes(stored as T) ? (stored as T) : fallback;
}

/** A stored value read once after mount (storage is never touched while prerendering). */
function useStoredChoice<T extends string>(key: string, values: readonly T[], fallback: T): [T, (value: T) => void] {
  const [value, setValue] = useState<T>(fallback);
  useEffect(() => setValue(readChoice(key, values, fallback)), [key, values, fallback]);
  const change = useCallback(
    (next: T) => {
      setValue(next);
      writeLocal(key, next);
    },
    [key],
  );
  return [value, change];
}

const noun = (n: number) => (n === 1 ? "change" : "changes");

export function OfflineSyncBanner() {
  const online = useDisplayedOnline();
  const { pending, syncing, lastSyncedCount, lastSyncedAt } = useOfflineSyncStatus();
  const [freshSync, setFreshSync] = useState<number | null>(null);
  const seenSync = useRef(lastSyncedAt);
  useEffect(() => {
    if (lastSyncedAt === seenSync.current) return;
    seenSync.current = lastSyncedAt;
    if (lastSyncedCount <= 0) return;
    setFreshSync(lastSyncedCount);
    const timer = setTimeout(() => setFreshSync(null), 4000);
    return () => clearTimeout(timer);
  }, [lastSyncedAt, lastSyncedCount]);

  let text: string | null = null;
  let synced = false;
  if (!online) {
    text =
      pending > 0
        ? `Offline — ${pending} ${noun(pending)} saved on this device, will sync when you’re back online.`
        : "Offline — tracking is saved on this device and will sync when you’re back online.";
  } else if (syncing) text = pending > 0 ? `Syncing ${pending} ${noun(pending)}…` : "Syncing…";
  else if (freshSync !== null) {
    text = `Synced ${freshSync} ${noun(freshSync)}.`;
    synced = true;
  }
  if (!text) return null;
  // Offline and syncing are a caution; a finished sync is good news.
  const tone = synced
    ? "border-emerald-300 bg-emerald-50 text-emerald-900 dark:border-emerald-700 dark:bg-emerald-950 dark:text-emerald-100"
    : "border-amber-300 bg-amber-50 text-amber-900 dark:border-amber-700 dark:bg-amber-950 dark:text-amber-100";
  return (
    <div role="status" data-tone={synced ? "success" : "warning"} className={`mb-3 rounded-lg border px-3 py-2 text-sm ${tone}`}>
      {text}
    </div>
  );
}

export function PomodoroNudge() {
  const { user, updateUser } = useAuth();
  const [dismissed, setDismissed] = useState(false);
  const [count, setCount] = useState(0);
  const userId = user?.id ?? null;
  const enabled = user?.pomodoro_enabled === true;
  const nudgeDismissed = user?.pomodoro_nudge_dismissed === true;
  useEffect(() => setCount(trackingStartCount(userId)), [userId, enabled, nudgeDismissed]);
  if (!user || enabled || nudgeDismissed || dismissed || count < POMODORO_NUDGE_THRESHOLD) return null;
  const dismiss = () => {
    setDismissed(true);
    apiClient
      .updateProfile({ pomodoro_nudge_dismissed: true })
      .then(updateUser)
      .catch((error) => console.error("Failed to dismiss Pomodoro nudge:", error));
  };
  return (
    <section role="region" aria-label="Pomodoro suggestion" className="mb-3 flex items-start gap-3 rounded-xl border bg-card p-3">
      <div className="flex-1 text-sm">
        <p className="font-medium">Try the Pomodoro timer</p>
        <p className="text-muted-foreground">
          Work in focused sessions with short breaks. You can enable it any time from{" "}
          <Link href="/settings/pomodoro" className="underline">
            Settings → Pomodoro
          </Link>
          .
        </p>
      </div>
      <button type="button" aria-label="Dismiss" onClick={dismiss} className="rounded p-1 text-muted-foreground hover:bg-muted">
        <X className="size-4" />
      </button>
    </section>
  );
}

const RESTORE_FOR_MS = 2000;

function readScrollPositions(): Record<ViewMode, number> {
  const none = { tiles: 0, tree: 0, areas: 0, alphabetical: 0 };
  try {
    const parsed = JSON.parse(readLocal(trackPageKeys.scroll) ?? "null");
    if (!parsed || typeof parsed !== "object") return none;
    for (const key of Object.keys(none) as ViewMode[]) if (typeof parsed[key] === "number") none[key] = parsed[key];
    return none;
  } catch {
    return none;
  }
}

/** Keeps the window's scroll offset of the view and brings it back on a change of view and once the list has loaded. */
function useScrollMemory(view: ViewMode, hasActivities: boolean) {
  const restoring = useRef(false);
  useEffect(() => {
    let frame: number | null = null;
    const onScroll = () => {
      if (restoring.current || frame !== null) return;
      frame = requestAnimationFrame(() => {
        frame = null;
        writeLocal(trackPageKeys.scroll, JSON.stringify({ ...readScrollPositions(), [view]: window.scrollY }));
      });
    };
    window.addEventListener("scroll", onScroll, { passive: true });
    return () => {
      window.removeEventListener("scroll", onScroll);
      if (frame !== null) cancelAnimationFrame(frame);
    };
  }, [view]);
  const loaded = useRef(false);
  const lastView = useRef<ViewMode | null>(null);
  useEffect(() => {
    // A change of view restores its offset (also 0); the first non-empty list only a stored one.
    const viewChanged = lastView.current !== null && lastView.current !== view;
    lastView.current = view;
    const firstLoad = hasActivities && !loaded.current;
    if (hasActivities) loaded.current = true;
    if (!viewChanged && !firstLoad) return;
    const target = readScrollPositions()[view];
    if (!viewChanged && !(target > 0)) return;
    restoring.current = true;
    const started = performance.now();
    let frame = 0;
    const stop = () => {
      restoring.current = false;
      cancelAnimationFrame(frame);
      for (const type of cancelEvents) window.removeEventListener(type, stop);
    };
    const cancelEvents = ["wheel", "touchstart", "keydown", "pointerdown"] as const;
    for (const type of cancelEvents) window.addEventListener(type, stop, { passive: true });
    const step = () => {
      window.scrollTo(0, target);
      if (Math.abs(window.scrollY - target) <= 1 || performance.now() - started > RESTORE_FOR_MS) {
        stop();
        writeLocal(trackPageKeys.scroll, JSON.stringify({ ...readScrollPositions(), [view]: window.scrollY }));
        return;
      }
      frame = requestAnimationFrame(step);
    };
    frame = requestAnimationFrame(step);
    return stop;
  }, [hasActivities, view]);
}

/** The full screen: on or off, its pane, opened on the history by "?fullscreen=history" (then dropped). */
function useFullscreenMode() {
  const router = useRouter();
  const [on, setOn] = useState(false);
  const [pane, setPane] = useState<FullscreenPane>("tracking");
  useEffect(() => {
    if (new URLSearchParams(window.location.search).get("fullscreen") !== "history") return;
    setOn(true);
    setPane("history");
    router.replace("/track");
  }, [router]);
  const change = useCallback((next: boolean) => {
    setOn(next);
    if (!next) setPane("tracking");
    // Elsewhere the shell's window follows; on Linux the page's own layer is the whole full screen.
    if (isDesktopShell() && !isLinuxUserAgent()) getCurrentWindow().setFullscreen(next).catch(reportWindowFailure("set the window full screen"));
  }, []);
  useBackStackEntry(on, () => change(false));
  return { on, pane, setPane, change };
}

/** The week, month or year figures of the activities, refetched when the period or the list changes. */
function usePeriodFigures(period: TimePeriod, activities: Activity[]): { figures: PeriodFigures | null; loading: boolean } {
  const [figures, setFigures] = useState<PeriodFigures | null>(null);
  const [loading, setLoading] = useState(false);
  useEffect(() => {
    if (period === "day") {
      setFigures(null);
      return;
    }
    let current = true;
    const measuredAtMs = Date.now();
    setLoading(true);
    dataStore
      .fetchStatistics({ group: "activity", periodType: period, date: localDateText(new Date()), weekStartDay: firstDayOfWeek() }, true)
      .then((answer) => {
        if (!current || !answer) return;
        const minutes = new Map<number, number>();
        for (const item of answer.items) if (item.id !== null) minutes.set(item.id, item.minutes);
        setFigures({ minutes, measuredAtMs });
      })
      .catch((error) => console.error("Failed to fetch period stats:", error))
      .finally(() => current && setLoading(false));
    return () => {
      current = false;
      setLoading(false);
    };
  }, [period, activities]);
  return { figures: period === "day" ? null : figures, loading };
}

/** Follows the running entry for the page: keeps its refresh at hand and refetches activities when the entry ends. */
function TrackingWatch({ refresh }: { refresh: React.RefObject<{ refetchActivities: (silent?: boolean, force?: boolean) => Promise<unknown>; refreshCurrentTracking: () => Promise<void> }> }) {
  const { currentEntry, refreshCurrentTracking } = useTimeTracking();
  refresh.current.refreshCurrentTracking = refreshCurrentTracking;
  const hadEntry = useRef(false);
  useEffect(() => {
    if (hadEntry.current && !currentEntry) void refresh.current.refetchActivities(true, true);
    hadEntry.current = currentEntry !== null;
  }, [currentEntry, refresh]);
  return null;
}

/** The chosen view of the records rewritten for the period (the running entry's live part taken out). */
function PeriodActivities({
  activities,
  period,
  figures,
  children,
}: {
  activities: Activity[];
  period: TimePeriod;
  figures: PeriodFigures | null;
  children: (shown: Activity[]) => ReactNode;
}) {
  const { currentEntry } = useTimeTracking();
  const periodEntry = period === "day" || !figures ? null : currentEntry;
  const shown = useMemo(() => {
    if (period === "day" || !figures) return activities;
    return periodRecords(activities, period, figures, periodEntry, new Date(), firstDayOfWeek());
  }, [activities, period, figures, periodEntry]);
  return <>{children(shown)}</>;
}

export function TrackPage() {
  const router = useRouter();
  const { user, isAuthenticated, isInitializing, isLoading } = useAuth();
  const online = useDisplayedOnline();
  const { activities, refetchActivities, deleteActivity } = useActivities();
  const [deleting, setDeleting] = useState<Activity | null>(null);
  const [storedView, setView] = useStoredChoice<ViewMode>(trackPageKeys.viewMode, viewModeValues, "tiles");
  const useCategories = user?.use_categories !== false;
  const view = shownViewMode(storedView, useCategories);
  useScrollMemory(view, activities.length > 0);
  const fullscreen = useFullscreenMode();
  // The menu is given the store's record, not the one rewritten for a period.
  // Kept stable, so a change of one activity repaints only its own tile.
  const storeRecords = useRef(new Map<number, Activity>());
  storeRecords.current = useMemo(() => new Map(activities.map((a) => [a.id, a])), [activities]);
  const renderOptions = useCallback(
    (shownRecord: Activity, openRequest: number) => (
      <ActivityOptionsMenu activity={storeRecords.current.get(shownRecord.id) ?? shownRecord} openRequest={openRequest} onDelete={setDeleting} />
    ),
    [],
  );
  const { areas } = useAreas();
  const wide = useMinWidth(1024);
  const sm = useMinWidth(640);

  const [storedPeriod, setPeriod] = useStoredChoice(trackPageKeys.period, periods, "day");
  const [tileSize, setTileSize] = useStoredChoice(trackPageKeys.tileSize, tileSizeValues, "medium");
  const period: TimePeriod = online ? storedPeriod : "day";
  const { figures, loading: periodLoading } = usePeriodFigures(period, activities);

  // Refreshing: the local date, the end of the current entry, the window's focus. The page itself
  // does not follow the running entry (a tap would draw all of it again); TrackingWatch and the grid do.
  const refresh = useRef({ refetchActivities, refreshCurrentTracking: () => Promise.resolve() });
  refresh.current.refetchActivities = refetchActivities;
  useEffect(() => {
    let day = localDateText(new Date());
    const timer = setInterval(() => {
      const now = localDateText(new Date());
      if (now === day) return;
      day = now;
      void refresh.current.refetchActivities();
      void refresh.current.refreshCurrentTracking();
    }, DATE_CHECK_MS);
    const onFocus = () => {
      void refresh.current.refetchActivities();
      void refresh.current.refreshCurrentTracking();
    };
    window.addEventListener("focus", onFocus);
    return () => {
      clearInterval(timer);
      window.removeEventListener("focus", onFocus);
    };
  }, []);

  useEffect(() => {
    if (!isInitializing && !isLoading && !isAuthenticated) router.replace("/signin");
  }, [isInitializing, isLoading, isAuthenticated, router]);

  // The card hugs the grid on screens at least 640 px wide.
  const container = useRef<HTMLDivElement | null>(null);
  const [contentWidth, setContentWidth] = useState(0);
  useEffect(() => {
    const node = container.current;
    if (!node || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => setContentWidth(Math.max(0, node.clientWidth - 2 * PAGE_PADDING)));
    observer.observe(node);
    return () => observer.disconnect();
  }, [isAuthenticated, isInitializing, isLoading]);
  const hug = sm && view === "tiles" && contentWidth > CARD_CHROME;
  const { cols, tileSize: t } = tileColumns(contentWidth - CARD_CHROME, tileSize);
  const gridWidth = cols * t + (cols - 1) * TILE_GAP;

  const activityView = (inFullscreen: boolean): ReactNode => (
    <PeriodActivities activities={activities} period={period} figures={figures}>
      {(shown) =>
    view === "tiles" ? (
      <TilesGrid
        activities={shown}
        categories={areas}
        useAreas={useCategories}
        fullscreen={inFullscreen}
        tileSize={tileSize}
        availableWidth={hug && !inFullscreen ? gridWidth : 0}
        renderOptions={renderOptions}
      />
    ) : (
      <ActivityList
        view={view}
        activities={shown}
        categories={areas}
        useAreas={useCategories}
        renderOptions={renderOptions}
        goalRemaining={user?.goal_remaining_enabled === true}
      />
    )
      }
    </PeriodActivities>
  );
  // The history reads its query, so it waits for the client inside a boundary of its own.
  const historyPane: ReactNode = (
    <Suspense fallback={null}>
      <HistoryView />
    </Suspense>
  );
  const onDeleted = useCallback(() => void refresh.current.refreshCurrentTracking(), []);
  const closeDelete = useCallback(() => setDeleting(null), []);

  if (isInitializing || isLoading) return <div className="flex min-h-[50vh] items-center justify-center text-muted-foreground">Loading...</div>;
  if (!isAuthenticated) return null;

  return (
    <div ref={container} className="w-full">
    <main className="mx-auto w-full" style={{ paddingInline: PAGE_PADDING, maxWidth: hug ? gridWidth + CARD_CHROME + 2 * PAGE_PADDING : undefined }}>
      <OfflineSyncBanner />
      <div className="flex flex-wrap items-center gap-3 py-4">
        <div className="flex min-w-0 flex-1 items-baseline gap-2">
          <h1 className="truncate text-2xl font-semibold">Track Activities</h1>
          <p className="hidden truncate text-sm text-muted-foreground xl:block">Click an activity to start tracking</p>
        </div>
        <div className="flex items-center gap-2">
          {wide ? (
            <TimePeriodTabs timePeriod={storedPeriod} onTimePeriodChange={setPeriod} unavailable={online ? [] : ["week", "month", "year"]} />
          ) : (
            <PeriodDropdown timePeriod={storedPeriod} onTimePeriodChange={setPeriod} unavailable={online ? [] : ["week", "month", "year"]} />
          )}
          {wide ? (
            <ViewModeTabs value={view} onChange={setView} useCategories={useCategories} />
          ) : (
            <ViewModeDropdown value={view} onChange={setView} useCategories={useCategories} />
          )}
          {sm && view === "tiles" && <TileSizeMenu value={tileSize} onChange={setTileSize} />}
        </div>
      </div>
      <PomodoroNudge />
      <div className="relative rounded-xl border bg-card p-3 shadow-sm transition-opacity" style={{ opacity: periodLoading ? 0.6 : 1 }}>
        <button
          type="button"
          title="Fullscreen"
          aria-label="Fullscreen"
          onClick={() => fullscreen.change(true)}
          className="absolute right-1.5 top-1.5 z-10 flex size-7 items-center justify-center rounded-full text-muted-foreground hover:bg-muted hover:text-foreground"
        >
          <Maximize2 aria-hidden className="size-3.5" />
        </button>
        <TrackingWatch refresh={refresh} />
        {!fullscreen.on && activityView(false)}
      </div>
      {fullscreen.on && (
        <FullscreenOverlay
          pane={fullscreen.pane}
          onPane={fullscreen.setPane}
          onLeave={() => fullscreen.change(false)}
          onExit={() => {
            const toHistory = fullscreen.pane === "history";
            fullscreen.change(false);
            if (toHistory) router.push("/history");
          }}
          tracking={
            <div className="mx-auto w-full px-4 pb-12 pt-14 transition-opacity" style={{ opacity: periodLoading ? 0.6 : 1 }}>
              {activityView(true)}
            </div>
          }
          history={historyPane}
        />
      )}
      <ActivityDeleteDialog
        activity={deleting}
        activities={activities}
        onClose={closeDelete}
        deleteActivity={deleteActivity}
        onDeleted={onDeleted}
      />
    </main>
    </div>
  );
}
