"use client";
// The tracking band: a strip at the bottom of every screen of the main window with a row per running
// session (switcher, note and tags, time left, clock, stop), a "more" row that opens the sheet of all of
// them, and, when nothing runs, the last tracked activity to start again. A handle folds it away.
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { usePathname } from "next/navigation";
import { ChevronDown, ChevronUp, Play, Square, StickyNote, Tag as TagIcon } from "lucide-react";
import type { Activity, TimeEntry } from "@/foundation/api/records";
import { cn } from "@/foundation/cn";
import { SIDEBAR_WIDTH_PX, useRootFullscreen, useShowDesktopShell } from "@/foundation/desktopShell";
import { useAuth } from "@/foundation/session/auth";
import { dataStore, useDataStore } from "@/foundation/store/dataStore";
import { flipTrackingBandFold, useTrackingBandFolded } from "@/foundation/trackingBandFold";
import { Button } from "@/foundation/ui/button";
import { useMinWidth } from "@/foundation/ui/hooks";
import { OverlayPanel } from "@/foundation/ui/overlayPanel";
import { cachedRecent, loadRecent, useTimeTracking } from "@/tracking";
import { clockModeTitle, readClockMode, writeClockMode, type PanelClockMode } from "@/tracking/desktop";
import { ActivityIcon } from "../icons/ActivityIcon";
import { GoalLeftLabel, GoalMetBadge } from "../GoalLabels";
import { clockText, goalProgress, goalRemainingText, goalTargetForDay } from "../goals";
import { trackedSeconds, todayTotalSeconds, useChangedAt, useFirstSeen, useLiveSeconds, useNow } from "../liveTime";
import { ActivitySelector } from "../picker";
import { EntryTags, useEntryDescribe } from "../describe";
import { DescriptionFields } from "./DescriptionFields";
import {
  BAND_CLOCK_KEY,
  BAND_ROOT_ATTRIBUTE,
  BAND_ROWS_PROPERTY,
  BAND_ROWS_SHOWN,
  bandRows,
  bandVisible,
  nextBandMode,
  shownBandMode,
} from "./bandModel";
import "./band.css";

export { BAND_ROWS_SHOWN };

const FALLBACK_COLOR = "#6b7280";

export function useTrackingBandVisible(): boolean {
  const { isInitializing, isLoading, isAuthenticated, user } = useAuth();
  const path = usePathname() ?? "";
  const fullscreen = useRootFullscreen();
  return bandVisible({
    settled: !isInitializing && !isLoading,
    signedIn: isAuthenticated,
    enabled: user?.tracking_band_enabled === true,
    path,
    fullscreen,
  });
}

/** Keeps the band's room at the end of the page, so the band never hides content. */
export function TrackingBandSpacer() {
  const visible = useTrackingBandVisible();
  const folded = useTrackingBandFolded();
  if (!visible) return null;
  return (
    <div aria-hidden data-slot="tracking-band-spacer">
      <div style={{ height: "var(--tracking-band-handle)" }} />
      {!folded && <div className="tracking-band-strip" />}
    </div>
  );
}

export function TrackingBand() {
  const visible = useTrackingBandVisible();
  if (!visible) return null;
  return <Band />;
}

const refreshActivities = () => void dataStore.fetchActivities(true).catch(() => {});

interface Settings {
  notes: boolean;
  tags: boolean;
  remaining: boolean;
  userId: number | null;
}

function Band() {
  const { runningEntries, currentEntry, startTracking, stopTracking, switchTracking } = useTimeTracking();
  const { user } = useAuth();
  const activities = useDataStore((s) => s.activities);
  const measuredAt = useChangedAt(activities);
  const byId = useMemo(() => new Map(activities.map((a) => [a.id, a])), [activities]);
  const desktopFrame = useShowDesktopShell();
  const folded = useTrackingBandFolded();
  const wide = useMinWidth(640);
  const wider = useMinWidth(1024);
  const settings: Settings = {
    notes: user?.notes_enabled === true,
    tags: user?.tags_enabled === true,
    remaining: user?.goal_remaining_enabled === true,
    userId: user?.id ?? null,
  };

  const { shown, more, rows } = bandRows(runningEntries);

  // The marks the style sheet reads, removed when the band goes.
  useEffect(() => {
    const root = document.documentElement;
    root.setAttribute(BAND_ROOT_ATTRIBUTE, "true");
    root.style.setProperty(BAND_ROWS_PROPERTY, String(rows));
  }, [rows]);
  useEffect(
    () => () => {
      const root = document.documentElement;
      root.removeAttribute(BAND_ROOT_ATTRIBUTE);
      root.style.removeProperty(BAND_ROWS_PROPERTY);
    },
    [],
  );

  // Clock modes: the band's default as stored when it mounted, and each row's own while it runs.
  const [defaultMode, setDefaultMode] = useState<PanelClockMode>("session");
  useEffect(() => setDefaultMode(readClockMode(BAND_CLOCK_KEY)), []);
  const [modes, setModes] = useState<ReadonlyMap<number, PanelClockMode>>(new Map());
  const runningIds = runningEntries.map((e) => e.activity_id).join(",");
  useEffect(() => {
    const ids = new Set(runningIds.split(",").filter(Boolean).map(Number));
    setModes((was) => {
      const kept = new Map([...was].filter(([id]) => ids.has(id)));
      return kept.size === was.size ? was : kept;
    });
  }, [runningIds]);
  const [leftAvailable, setLeftAvailable] = useState(false);
  const reportLeft = useCallback(() => setLeftAvailable(true), []);
  const cycle = useCallback(
    (activityId: number, shownMode: PanelClockMode) => {
      const next = nextBandMode(shownMode, leftAvailable);
      setModes((was) => new Map(was).set(activityId, next));
      writeClockMode(BAND_CLOCK_KEY, next);
    },
    [leftAvailable],
  );

  // The idle row's activity: the one that ran last, else the most recent trackable one.
  const [lastActivityId, setLastActivityId] = useState<number | null>(null);
  useEffect(() => {
    if (currentEntry) setLastActivityId(currentEntry.activity_id);
  }, [currentEntry]);
  const [recentIds, setRecentIds] = useState<number[]>(() => cachedRecent() ?? []);
  const idle = runningEntries.length === 0;
  useEffect(() => {
    refreshActivities();
    if (!idle) return;
    let live = true;
    loadRecent()
      .then((ids) => live && ids && setRecentIds(ids))
      .catch(() => {});
    return () => {
      live = false;
    };
  }, [idle]);
  const trackable = (id: number | null | undefined) => {
    const a = id == null ? undefined : byId.get(id);
    return a && a.trackable !== false ? a : null;
  };
  const lastActivity = trackable(lastActivityId) ?? recentIds.map(trackable).find((a) => a !== null) ?? null;

  const [sheetOpen, setSheetOpen] = useState(false);
  const stopAll = async () => {
    setSheetOpen(false);
    for (const entry of [...runningEntries]) await stopTracking(entry.activity_id).catch(() => {});
  };

  const row = (entry: TimeEntry) => (
    <TrackingBandRow
      key={entry.id}
      entry={entry}
      activity={byId.get(entry.activity_id) ?? null}
      activities={activities}
      measuredAt={measuredAt}
      settings={settings}
      wide={wide}
      wider={wider}
      mode={shownBandMode(modes.get(entry.activity_id), defaultMode, leftAvailable)}
      leftAvailable={leftAvailable}
      onLeftAvailable={reportLeft}
      onCycle={cycle}
      onSwitch={(id) => void switchTracking(id, entry.activity_id).catch(() => {})}
      onStop={() => void stopTracking(entry.activity_id).catch(() => {})}
    />
  );

  return (
    <div
      role="region"
      aria-label="Tracking band"
      data-slot="tracking-band"
      className="tracking-band fixed bottom-0 right-0 z-30"
      style={{ left: desktopFrame ? SIDEBAR_WIDTH_PX : 0 }}
    >
      <div className="relative flex justify-center" style={{ height: "var(--tracking-band-handle)" }}>
        <button
          type="button"
          aria-expanded={!folded}
          aria-label={folded ? "Show the tracking band" : "Hide the tracking band"}
          onClick={flipTrackingBandFold}
          className="absolute bottom-0 flex h-11 w-24 items-end justify-center"
        >
          <span className="flex w-20 items-center justify-center rounded-t-lg border border-b-0 bg-background/95 text-muted-foreground shadow-sm" style={{ height: "var(--tracking-band-handle)" }}>
            {folded ? <ChevronUp aria-hidden className="size-4" /> : <ChevronDown aria-hidden className="size-4" />}
          </span>
        </button>
      </div>
      <div
        className="tracking-band-strip flex flex-col border-t bg-background/95 px-2 shadow-[0_-4px_12px_rgba(0,0,0,0.06)] backdrop-blur"
        inert={folded || undefined}
      >
        {idle ? (
          <TrackingBandIdleRow activity={lastActivity} activities={activities} onStart={(id) => void startTracking(id).catch(() => {})} />
        ) : (
          shown.map(row)
        )}
        {more > 0 && (
          <div className="tracking-band-row flex items-center">
            <button
              type="button"
              aria-label={`Show all ${runningEntries.length} running activities`}
              onClick={() => setSheetOpen(true)}
              className="rounded-md px-3 py-1.5 text-sm text-muted-foreground hover:bg-muted hover:text-foreground"
            >
              +{more} more running
            </button>
          </div>
        )}
      </div>
      <OverlayPanel open={sheetOpen} onClose={() => setSheetOpen(false)} title="Running now" variant={wide ? "center" : "fullscreen"}>
        <div className="flex flex-col gap-1">
          {runningEntries.map(row)}
          <Button variant="destructive" className="mt-3 self-end" onClick={() => void stopAll()}>
            Stop all
          </Button>
        </div>
      </OverlayPanel>
    </div>
  );
}

function tint(color: string | null | undefined) {
  const c = color || FALLBACK_COLOR;
  return { background: `${c}22`, borderColor: `${c}55` };
}

function ActivityBox({ activity, dim, children }: { activity: Pick<Activity, "icon" | "icon_color"> | null; dim?: boolean; children?: ReactNode }) {
  return (
    <span className={cn("flex size-7 shrink-0 items-center justify-center rounded-md border", dim && "opacity-60")} style={tint(activity?.icon_color)}>
      {children ?? <ActivityIcon icon={activity?.icon ?? null} iconColor={activity?.icon_color ?? null} size={18} />}
    </span>
  );
}

interface RowProps {
  entry: TimeEntry;
  activity: Activity | null;
  activities: Activity[];
  measuredAt: number;
  settings: Settings;
  wide: boolean;
  wider: boolean;
  mode: PanelClockMode;
  leftAvailable: boolean;
  onLeftAvailable(): void;
  onCycle(activityId: number, shownMode: PanelClockMode): void;
  onSwitch(activityId: number): void;
  onStop(): void;
}

export function TrackingBandRow(props: RowProps) {
  const { entry, activity, settings, wide } = props;
  const name = activity?.name ?? "Activity";
  const now = useNow();
  const session = useLiveSeconds(entry.start_time, true, false);
  const firstSeen = useFirstSeen(entry.start_time);
  const total = todayTotalSeconds(trackedSeconds(activity?.todayTrackedTime), props.measuredAt, now, { start: entry.start_time, firstSeen });
  const goal = activity?.goal ?? null;
  const target = goal ? goalTargetForDay(goal, new Date(now)) : null;
  const left = settings.remaining && goal ? goalRemainingText(total / 60, target, goal.goalType) : null;
  const met = settings.remaining && goal !== null && target !== null && target > 0 && left === null;
  const status = goal && target !== null ? goalProgress(total / 60, target, goal.goalType).status : "success";

  const { onLeftAvailable } = props;
  const rowOffersLeft = !wide && left !== null;
  useEffect(() => {
    if (rowOffersLeft) onLeftAvailable();
  }, [rowOffersLeft, onLeftAvailable]);

  const mode = props.mode === "left" && left === null ? "session" : props.mode;
  const title = clockModeTitle(mode, props.leftAvailable);
  const clockContent =
    mode === "left" && goal && left ? (
      <GoalLeftLabel goalType={goal.goalType} text={left} status={status} />
    ) : mode === "day" ? (
      `Σ ${clockText(total)}`
    ) : (
      clockText(session)
    );

  const [selectorOpen, setSelectorOpen] = useState(false);
  return (
    <div className="tracking-band-row flex min-w-0 items-center gap-2" data-activity-id={entry.activity_id}>
      <ActivitySelector
        activities={props.activities}
        value={entry.activity_id}
        contextActivityId={entry.activity_id}
        onChange={(id) => id !== null && props.onSwitch(id)}
        title="Switch activity"
        trackableOnly
        showIcons
        showNoneOption={false}
        showCheckmarks={false}
        open={selectorOpen}
        onOpenChange={(open) => {
          setSelectorOpen(open);
          if (open) refreshActivities();
        }}
        trigger={
          <button
            type="button"
            aria-label={`Switch activity: ${name}`}
            className="flex min-w-0 flex-1 items-center gap-2 rounded-md px-1 py-1 text-left hover:bg-muted"
          >
            <ActivityBox activity={activity} />
            <span className="truncate text-sm font-medium">{name}</span>
          </button>
        }
      />
      {(settings.notes || settings.tags) && <BandDescription entry={entry} activity={activity} settings={settings} wider={props.wider} />}
      {wide && left && goal && <GoalLeftLabel goalType={goal.goalType} text={left} status={status} />}
      <button
        type="button"
        title={title}
        aria-label={title}
        onClick={() => props.onCycle(entry.activity_id, mode)}
        className={cn("shrink-0 rounded-md px-2 py-1 text-sm font-semibold tabular-nums hover:bg-muted", met && "text-green-600 dark:text-green-400")}
      >
        {met && goal && mode !== "left" ? <GoalMetBadge goalType={goal.goalType}>{clockContent}</GoalMetBadge> : clockContent}
      </button>
      <button
        type="button"
        aria-label="Stop tracking"
        title="Stop tracking"
        onClick={props.onStop}
        className="flex size-8 shrink-0 items-center justify-center rounded-full bg-red-500 text-white hover:bg-red-600"
      >
        <Square aria-hidden className="size-3.5 fill-current" />
      </button>
    </div>
  );
}

function BandDescription({ entry, activity, settings, wider }: { entry: TimeEntry; activity: Activity | null; settings: Settings; wider: boolean }) {
  const describe = useEntryDescribe(entry, settings.tags, settings.userId);
  const [open, setOpen] = useState(false);
  const note = describe.shownNote;
  const tags = describe.shownTags;
  return (
    <>
      {settings.tags && (
        <button
          type="button"
          aria-label={tags.length > 0 ? "Change the tags on this session" : "Add tags to this session"}
          title={tags.map((t) => t.name).join(", ")}
          onClick={() => setOpen(true)}
          className={cn("flex h-8 shrink-0 items-center gap-1 rounded-md px-1.5 hover:bg-muted", tags.length > 0 ? "text-foreground" : "text-muted-foreground")}
        >
          <TagIcon aria-hidden className={cn("size-4", tags.length > 0 && "fill-current/20")} />
          {wider && tags.length > 0 && <EntryTags tags={tags} size="small" />}
        </button>
      )}
      {settings.notes && (
        <button
          type="button"
          aria-label={note ? "Edit the note on this session" : "Add a note to this session"}
          title={note}
          onClick={() => setOpen(true)}
          className={cn("flex h-8 min-w-0 shrink items-center gap-1 rounded-md px-1.5 hover:bg-muted", note ? "text-foreground" : "text-muted-foreground")}
        >
          <StickyNote aria-hidden className="size-4 shrink-0" />
          {wider && note && <span className="max-w-48 truncate text-xs">{note}</span>}
        </button>
      )}
      <span aria-hidden className="h-5 w-px shrink-0 bg-border" />
      <OverlayPanel
        open={open}
        onClose={() => setOpen(false)}
        title={activity?.name ?? "Activity"}
        icon={<ActivityIcon icon={activity?.icon ?? null} iconColor={activity?.icon_color ?? null} size={20} />}
      >
        {open && (
          <DescriptionFields
            describe={describe}
            notes={settings.notes}
            tags={settings.tags}
            notePlaceholder="What are you working on?"
            noteRows={4}
            onDone={() => setOpen(false)}
          />
        )}
      </OverlayPanel>
    </>
  );
}

export function TrackingBandIdleRow({
  activity,
  activities,
  onStart,
}: {
  activity: Activity | null;
  activities: Activity[];
  onStart(activityId: number): void;
}) {
  const [open, setOpen] = useState(false);
  const label = activity ? `Choose an activity to track. Last tracked: ${activity.name}` : "Choose an activity to track";
  return (
    <div className="tracking-band-row flex items-center gap-2">
      <ActivitySelector
        activities={activities}
        value={null}
        onChange={(id) => id !== null && onStart(id)}
        title="Start tracking"
        trackableOnly
        showIcons
        showNoneOption={false}
        showCheckmarks={false}
        open={open}
        onOpenChange={(next) => {
          setOpen(next);
          if (next) refreshActivities();
        }}
        trigger={
          <button type="button" aria-label={label} className="flex min-w-0 flex-1 items-center gap-2 rounded-md px-1 py-1 text-left hover:bg-muted">
            {activity ? (
              <>
                <ActivityBox activity={activity} dim />
                <span className="truncate text-sm text-muted-foreground">{activity.name}</span>
                <span className="shrink-0 text-xs text-muted-foreground">Not tracking</span>
              </>
            ) : (
              <span className="truncate text-sm text-muted-foreground">Nothing is being tracked</span>
            )}
          </button>
        }
      />
      {activity && (
        <button
          type="button"
          aria-label={`Start ${activity.name}`}
          title={`Start ${activity.name}`}
          onClick={() => onStart(activity.id)}
          className="flex size-8 shrink-0 items-center justify-center rounded-full bg-green-600 text-white hover:bg-green-700"
        >
          <Play aria-hidden className="size-3.5 fill-current" />
        </button>
      )}
    </div>
  );
}
