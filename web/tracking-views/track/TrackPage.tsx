"use client";
// The route "/track": the user's activities as tiles with today's (or the period's) time, goals and
// live clocks; one tap starts, stops or switches tracking.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import Link from "next/link";
import { useRouter } from "next/navigation";
import { X } from "lucide-react";
import { apiClient } from "@/foundation/api/client";
import type { Activity } from "@/foundation/api/records";
import { useDisplayedOnline } from "@/foundation/connectivity";
import { firstDayOfWeek, localDateText } from "@/foundation/format";
import { useAuth } from "@/foundation/session/auth";
import { readLocal, writeLocal } from "@/foundation/storage";
import { dataStore, useActivities, useAreas } from "@/foundation/store/dataStore";
import { useMinWidth } from "@/foundation/ui/hooks";
import { POMODORO_NUDGE_THRESHOLD, trackingStartCount, useOfflineSyncStatus, useTimeTracking } from "@/tracking";
import { TilesGrid } from "../tiles/TilesGrid";
import { TILE_GAP, tileColumns, type TileSizeChoice } from "../tiles/tileLayout";
import { periodRecords, type PeriodFigures } from "./periodRecords";
import { PeriodDropdown, TimePeriodTabs, type TimePeriod } from "./TimePeriodTabs";
import { TileSizeMenu } from "./TileSizeMenu";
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

type ViewMode = "tiles" | "tree" | "areas" | "alphabetical";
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

/** Keeps the window's scroll offset of the view and brings it back once the list has loaded. */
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
  const restored = useRef(false);
  useEffect(() => {
    if (!hasActivities || restored.current) return;
    restored.current = true;
    const target = readScrollPositions()[view];
    if (!(target > 0)) return;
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

export function TrackPage() {
  const router = useRouter();
  const { user, isAuthenticated, isInitializing, isLoading } = useAuth();
  const online = useDisplayedOnline();
  const { currentEntry, refreshCurrentTracking } = useTimeTracking();
  const { activities, refetchActivities, deleteActivity } = useActivities();
  const [deleting, setDeleting] = useState<Activity | null>(null);
  useScrollMemory("tiles", activities.length > 0);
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
  const useCategories = user?.use_categories !== false;

  const shown = useMemo(() => {
    if (period === "day" || !figures) return activities;
    return periodRecords(activities, period, figures, currentEntry, new Date(), firstDayOfWeek());
  }, [activities, period, figures, currentEntry]);

  // Refreshing: the local date, the end of the current entry, the window's focus.
  const refresh = useRef({ refetchActivities, refreshCurrentTracking });
  refresh.current = { refetchActivities, refreshCurrentTracking };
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
  const hadEntry = useRef(false);
  useEffect(() => {
    if (hadEntry.current && !currentEntry) void refresh.current.refetchActivities(true, true);
    hadEntry.current = currentEntry !== null;
  }, [currentEntry]);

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
  const hug = sm && contentWidth > CARD_CHROME;
  const { cols, tileSize: t } = tileColumns(contentWidth - CARD_CHROME, tileSize);
  const gridWidth = cols * t + (cols - 1) * TILE_GAP;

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
          {sm && <TileSizeMenu value={tileSize} onChange={setTileSize} />}
        </div>
      </div>
      <PomodoroNudge />
      <div className="rounded-xl border bg-card p-3 shadow-sm transition-opacity" style={{ opacity: periodLoading ? 0.6 : 1 }}>
        <TilesGrid
          activities={shown}
          categories={areas}
          useAreas={useCategories}
          tileSize={tileSize}
          availableWidth={hug ? gridWidth : 0}
          renderOptions={renderOptions}
        />
      </div>
      <ActivityDeleteDialog
        activity={deleting}
        activities={activities}
        onClose={() => setDeleting(null)}
        deleteActivity={deleteActivity}
        onDeleted={() => void refreshCurrentTracking()}
      />
    </main>
    </div>
  );
}
