"use client";
// The page of the always-on-top window "floating-panel": one row of what runs (activity, clock, note and
// tag marks, the pomodoro) with stop, switch, describe and "Open Quenlo", growing into a pane to switch
// the activity, list the other running sessions, describe one, or run the pomodoro.
import { useCallback, useEffect, useRef, useState, type KeyboardEvent, type MouseEvent as ReactMouseEvent, type ReactNode } from "react";
import { AppWindow, ChevronDown, Play, Plus, Square, StickyNote, Tag as TagIcon, X } from "lucide-react";
import type { Activity, TimeEntry } from "@/foundation/api/records";
import { cn } from "@/foundation/cn";
import { useAuth } from "@/foundation/session/auth";
import { DRAG_REGION_ATTRIBUTE, getCurrentWindow, isDesktopShell, keepPanelAboveTaskbar, reportWindowFailure } from "@/foundation/shell";
import { dataStore, useDataStore } from "@/foundation/store/dataStore";
import { useMinWidth } from "@/foundation/ui/hooks";
import { useTimeTracking } from "@/tracking";
import {
  DEFAULT_SESSION_COLOR,
  PANEL_TIME_LEFT_MIN_WIDTH,
  formatClock,
  isMacUserAgent,
  panelHeight,
  panelInset,
  panelKeys,
  panelView,
  readClockMode,
  readLastSession,
  saveLastSession,
  showOrCreateMainWindow,
  useFloatingPanelSetting,
  writeClockMode,
  type PanelClockMode,
  type PanelLastSession,
  type PanelLayout,
} from "@/tracking/desktop";
import { formatCountdown, phaseProgress, usePomodoro } from "@/tracking/pomodoro";
import { ActivityIcon, ActivityPicker, DescriptionFields, useChangedAt, useEntryDescribe, useNow } from "@/tracking-views";
import { PanelClock } from "./PanelClock";
import { PanelPomodoroPane, phaseNames } from "./PanelPomodoroPane";
import { DRAG_SLOP_PX, usePanelWindow } from "./usePanelWindow";

type Pane = "switch" | "rows" | "describe" | "pomodoro";
type IdleChoice = "activities" | "sessions" | null;

const OTHER_ROWS = 2;
const notDrag = { [DRAG_REGION_ATTRIBUTE]: "false" } as const;

function tint(color: string | null | undefined) {
  const c = color || DEFAULT_SESSION_COLOR;
  return { background: `${c}22`, borderColor: `${c}55` };
}

function Box({ color, size = 28, dim, children }: { color?: string | null; size?: number; dim?: boolean; children: ReactNode }) {
  return (
    <span className={cn("flex shrink-0 items-center justify-center rounded-md border", dim && "opacity-60")} style={{ width: size, height: size, ...tint(color) }}>
      {children}
    </span>
  );
}

function RoundButton({ label, title, onClick, className, pressed, children }: { label: string; title?: string; onClick(): void; className?: string; pressed?: boolean; children: ReactNode }) {
  return (
    <button
      type="button"
      aria-label={label}
      title={title ?? label}
      aria-pressed={pressed}
      onClick={onClick}
      {...notDrag}
      className={cn("flex size-7 shrink-0 items-center justify-center rounded-full text-muted-foreground hover:bg-muted hover:text-foreground", className)}
    >
      {children}
    </button>
  );
}

/** Transparent page backgrounds while mounted: the window itself is transparent around the card. */
function useTransparentDocument() {
  useEffect(() => {
    const targets = [document.documentElement, document.body];
    const before = targets.map((el) => el.style.background);
    for (const el of targets) el.style.background = "transparent";
    return () => targets.forEach((el, i) => (el.style.background = before[i]));
  }, []);
}

export function FloatingPanelPage() {
  const { user, isInitializing, isLoading, isAuthenticated } = useAuth();
  const { currentEntry, runningEntries, startTracking, stopTracking, switchTracking } = useTimeTracking();
  const pomodoro = usePomodoro();
  const activities = useDataStore((s) => s.activities);
  const measuredAt = useChangedAt(activities);
  const byId = new Map(activities.map((a) => [a.id, a]));
  const { setEnabled } = useFloatingPanelSetting();
  const panel = usePanelWindow();
  const wideWindow = useMinWidth(PANEL_TIME_LEFT_MIN_WIDTH);
  const mac = typeof navigator !== "undefined" && isMacUserAgent();
  const inset = panelInset();

  const notes = user?.notes_enabled === true;
  const tags = user?.tags_enabled === true;
  const remaining = user?.goal_remaining_enabled === true;
  const pomodoroEnabled = user?.pomodoro_enabled === true;

  useTransparentDocument();
  // Marks the card once the page runs (the exported page paints the same row before its script starts).
  const [live, setLive] = useState(false);
  useEffect(() => setLive(true), []);
  useEffect(() => {
    if (!isDesktopShell()) return;
    keepPanelAboveTaskbar().catch(reportWindowFailure("keep the floating panel above the taskbar"));
  }, []);
  useEffect(() => {
    if (isAuthenticated) void dataStore.fetchActivities().catch(() => {});
  }, [isAuthenticated]);

  const [clockMode, setClockMode] = useState<PanelClockMode>("session");
  const [lastSession, setLastSession] = useState<PanelLastSession | null>(null);
  useEffect(() => {
    setClockMode(readClockMode(panelKeys.clock));
    setLastSession(readLastSession());
  }, []);
  const changeClock = (mode: PanelClockMode) => {
    setClockMode(mode);
    writeClockMode(panelKeys.clock, mode);
  };

  // The last session: remembered while an entry is current, kept and shown once none is.
  const remembered = useRef<TimeEntry | null>(null);
  useEffect(() => {
    if (currentEntry) {
      remembered.current = currentEntry;
      return;
    }
    const ended = remembered.current;
    remembered.current = null;
    if (!ended) return;
    const a = byId.get(ended.activity_id);
    const session: PanelLastSession = {
      activityId: ended.activity_id,
      name: a?.name ?? "Activity",
      icon: a?.icon ?? null,
      color: a?.icon_color || DEFAULT_SESSION_COLOR,
      seconds: Math.max(0, Math.round((Date.now() - new Date(ended.start_time).getTime()) / 1000)),
      hasNote: (ended.note ?? "").trim() !== "",
      hasTags: (ended.tags ?? []).length > 0,
    };
    saveLastSession(session);
    setLastSession(session);
    // `byId` is read at the moment the entry ends.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [currentEntry]);

  // Panes.
  const [pane, setPane] = useState<Pane | null>(null);
  const [describeId, setDescribeId] = useState<number | null>(null);
  const [tagListOpen, setTagListOpen] = useState(false);
  const [idleChoice, setIdleChoice] = useState<IdleChoice>(null);
  const [chosenSession, setChosenSession] = useState<number | null>(null);
  const [stopConfirm, setStopConfirm] = useState(false);

  const others = runningEntries.filter((e) => e.id !== currentEntry?.id);
  const pomodoroView = panelView(pomodoro.isActive, pomodoro.pendingTransition !== null, runningEntries.length, idleChoice);
  const layoutOf = (p: Pane): PanelLayout => {
    switch (p) {
      case "rows":
        return { pane: "rows", rows: 1 + Math.min(OTHER_ROWS, others.length) + (runningEntries.length > 3 ? 1 : 0) };
      case "switch":
        return { pane: "switch" };
      case "describe":
        return { pane: "describe", notes, tags, listOpen: tagListOpen };
      case "pomodoro":
        return { pane: "pomodoro", view: pomodoroView, sessions: runningEntries.length };
    }
  };

  const openPane = (p: Pane) => {
    setPane(p);
    panel.expand(panelHeight(layoutOf(p)));
  };
  const closePane = useCallback(() => {
    setPane(null);
    setTagListOpen(false);
    panel.collapse();
  }, [panel]);
  const togglePane = (p: Pane) => (pane === p ? closePane() : openPane(p));
  useEffect(() => panel.onBlurOutsideDrag(closePane), [panel, closePane]);

  // Refit whenever what the open pane needs changes; some panes close when they have nothing left.
  const height = pane ? panelHeight(layoutOf(pane)) : null;
  const paneEmpty = (pane === "describe" && !notes && !tags) || (pane === "rows" && others.length === 0);
  useEffect(() => {
    if (!pane) return;
    if (paneEmpty) closePane();
    else if (height !== null) panel.refit(height);
  }, [pane, paneEmpty, height, panel, closePane]);

  // The pomodoro opens its pane when it waits for the next activity, and closes it when it ends.
  const waiting = pomodoro.isActive && pomodoro.pendingTransition !== null;
  const paneRef = useRef(pane);
  paneRef.current = pane;
  useEffect(() => {
    if (waiting && paneRef.current === null) openPane("pomodoro");
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [waiting]);
  const wasActive = useRef(pomodoro.isActive);
  useEffect(() => {
    if (pomodoro.isActive) setIdleChoice(null);
    if (wasActive.current && !pomodoro.isActive) {
      setStopConfirm(false);
      if (paneRef.current === "pomodoro") closePane();
    }
    wasActive.current = pomodoro.isActive;
  }, [pomodoro.isActive, closePane]);

  const tomato = () => {
    if (pane === "pomodoro") return closePane();
    setIdleChoice(null);
    openPane("pomodoro");
  };

  const signedOut = !isInitializing && !isLoading && !isAuthenticated;
  const current = currentEntry ? byId.get(currentEntry.activity_id) ?? null : null;

  // The switch trigger: a press that moves drags the window; a release in place opens or closes the switcher.
  const press = useRef<{ x: number; y: number; dragged: boolean } | null>(null);
  const triggerDown = (e: ReactMouseEvent) => {
    if (e.button !== 0) return;
    press.current = { x: e.screenX, y: e.screenY, dragged: false };
  };
  const triggerMove = (e: ReactMouseEvent) => {
    const p = press.current;
    if (!p || p.dragged) return;
    if (Math.abs(e.screenX - p.x) > DRAG_SLOP_PX || Math.abs(e.screenY - p.y) > DRAG_SLOP_PX) {
      p.dragged = true;
      panel.beginDrag();
    }
  };
  const triggerUp = () => {
    const p = press.current;
    press.current = null;
    if (p && !p.dragged) togglePane("switch");
  };
  const triggerKey = (e: KeyboardEvent) => {
    if (e.key !== "Enter" && e.key !== " ") return;
    e.preventDefault();
    togglePane("switch");
  };
  const trigger = (title: string, content: ReactNode, extra?: ReactNode) => (
    <button
      type="button"
      title={title}
      aria-label={title}
      aria-expanded={pane === "switch"}
      {...notDrag}
      onMouseDown={triggerDown}
      onMouseMove={triggerMove}
      onMouseUp={triggerUp}
      onKeyDown={triggerKey}
      className="flex min-w-0 flex-1 items-center gap-2 rounded-md px-1 py-1 text-left hover:bg-muted"
    >
      {content}
      {extra}
    </button>
  );

  const openQuenlo = (
    <RoundButton label="Open Quenlo" onClick={() => void showOrCreateMainWindow()}>
      <AppWindow aria-hidden className="size-4" />
    </RoundButton>
  );
  const tomatoButton = pomodoroEnabled ? (
    <RoundButton label="Pomodoro" pressed={pane === "pomodoro"} onClick={tomato} className={cn(pane === "pomodoro" && "bg-orange-500/15")}>
      <span aria-hidden className="text-sm leading-none">
        🍅
      </span>
    </RoundButton>
  ) : null;

  // The current entry's note and tag buttons open (or close) its describe pane.
  const describeCurrent = () => {
    if (pane === "describe" && describeId === null) return closePane();
    setDescribeId(null);
    openPane("describe");
  };
  const describeMarks = (_entry: TimeEntry, hasNote: boolean, hasTags: boolean, noteText: string, tagNames: string) => (
    <>
      {tags && (
        <RoundButton
          label={hasTags ? "Change the tags on this session" : "Add tags to this session"}
          title={tagNames || "Add tags to this session"}
          onClick={describeCurrent}
          className={cn(hasTags && "text-foreground")}
        >
          <TagIcon aria-hidden className={cn("size-4", hasTags && "fill-current")} />
        </RoundButton>
      )}
      {notes && (
        <RoundButton
          label={hasNote ? "Edit the note on this session" : "Add a note to this session"}
          title={noteText || "Add a note to this session"}
          onClick={describeCurrent}
          className={cn(hasNote && "text-foreground")}
        >
          <StickyNote aria-hidden className={cn("size-4", hasNote && "fill-current/20")} />
        </RoundButton>
      )}
    </>
  );

  let row: ReactNode;
  if (signedOut) {
    row = <span className="flex-1 px-2 text-sm text-muted-foreground">Sign in to track</span>;
  } else if (currentEntry) {
    row = (
      <>
        {trigger(
          pane ? "Close switcher" : "Switch activity",
          <>
            <Box color={current?.icon_color}>
              <ActivityIcon icon={current?.icon ?? null} iconColor={current?.icon_color ?? null} size={18} />
            </Box>
            <span className="truncate text-sm font-medium">{current?.name ?? "Activity"}</span>
          </>,
        )}
        {others.length > 0 && (
          <button
            type="button"
            {...notDrag}
            title={pane === "rows" ? "Hide the other running activities" : `${others.length} more running`}
            aria-label={`Show ${others.length} more running ${others.length === 1 ? "activity" : "activities"}`}
            aria-expanded={pane === "rows"}
            onClick={() => togglePane("rows")}
            className="flex h-7 shrink-0 items-center rounded-full px-1.5 text-xs font-medium text-muted-foreground hover:bg-muted"
          >
            <Plus aria-hidden className="size-3" />
            {others.length}
          </button>
        )}
        <CurrentMarks entry={currentEntry} tagsEnabled={tags} userId={user?.id ?? null} render={describeMarks} />
        {pomodoro.isActive ? (
          <PomodoroControls onWaitingClick={() => (pane === "pomodoro" ? undefined : openPane("pomodoro"))} stopConfirm={stopConfirm} setStopConfirm={setStopConfirm} />
        ) : (
          <>
            <PanelClock
              activity={current}
              entry={currentEntry}
              measuredAt={measuredAt}
              wideWindow={wideWindow}
              remainingEnabled={remaining}
              mode={clockMode}
              onMode={changeClock}
            />
            <RoundButton label="Stop tracking" onClick={() => void stopTracking().catch(() => {})} className="bg-red-500 text-white hover:bg-red-600 hover:text-white">
              <Square aria-hidden className="size-3 fill-current" />
            </RoundButton>
          </>
        )}
        {openQuenlo}
        {tomatoButton}
      </>
    );
  } else if (pomodoro.isActive) {
    const focus = pomodoro.phase === "focus";
    row = (
      <>
        {trigger(
          "Start tracking",
          <>
            <Box>
              <span aria-hidden>{focus ? "🍅" : "☕"}</span>
            </Box>
            <span className="truncate text-sm font-medium">{phaseNames[pomodoro.phase]}</span>
          </>,
        )}
        <PomodoroControls onWaitingClick={() => (pane === "pomodoro" ? undefined : openPane("pomodoro"))} stopConfirm={stopConfirm} setStopConfirm={setStopConfirm} />
        {openQuenlo}
        {tomatoButton}
      </>
    );
  } else {
    const last = lastSession;
    const lastActivity = last ? byId.get(last.activityId) ?? null : null;
    const startLabel = last ? `Track ${last.name} again` : "Start tracking";
    row = (
      <>
        {trigger(
          last ? `Track ${last.name} again, or pick another` : "Start tracking",
          last ? (
            <>
              <Box color={last.color} dim>
                <ActivityIcon icon={last.icon} iconColor={last.color} size={18} />
              </Box>
              <span className="truncate text-sm text-muted-foreground">{last.name}</span>
            </>
          ) : (
            <span className="truncate px-1 text-sm text-muted-foreground">Not tracking</span>
          ),
        )}
        {last && <LastSessionMarks session={last} notes={notes} tags={tags} />}
        {last && (
          <PanelClock
            activity={lastActivity}
            entry={null}
            idleSeconds={last.seconds}
            measuredAt={measuredAt}
            wideWindow={wideWindow}
            remainingEnabled={remaining}
            mode={clockMode}
            onMode={changeClock}
          />
        )}
        <RoundButton
          label={startLabel}
          onClick={() => {
            if (pane) return togglePane("switch");
            if (last) void startTracking(last.activityId).catch(() => {});
            else openPane("switch");
          }}
          className="bg-green-600 text-white hover:bg-green-700 hover:text-white"
        >
          {pane === "switch" ? <ChevronDown aria-hidden className="size-4" /> : <Play aria-hidden className="size-3 fill-current" />}
        </RoundButton>
        {openQuenlo}
        {tomatoButton}
      </>
    );
  }

  const describeEntry = runningEntries.find((e) => e.id === describeId) ?? currentEntry;
  const paneContent: ReactNode =
    pane === "switch" ? (
      <div className="h-full p-1" onKeyDown={(e) => e.key === "Escape" && closePane()}>
        <ActivityPicker
          activities={activities}
          value={currentEntry?.activity_id ?? null}
          contextActivityId={currentEntry?.activity_id ?? null}
          onChange={(id) => {
            if (id === null) return;
            if (currentEntry) void switchTracking(id).catch(() => {});
            else void startTracking(id).catch(() => {});
            closePane();
          }}
          onRequestClose={closePane}
          trackableOnly
          showIcons
          showNoneOption={false}
          searchPlaceholder="Search activities..."
        />
      </div>
    ) : pane === "rows" ? (
      <RowsPane
        entries={runningEntries}
        current={currentEntry}
        byId={byId}
        notesOrTags={notes || tags}
        onDescribe={(id) => {
          setDescribeId(id);
          setPane("describe");
          panel.refit(panelHeight(layoutOf("describe")));
        }}
        onStop={(activityId) => void stopTracking(activityId).catch(() => {})}
      />
    ) : pane === "describe" && describeEntry ? (
      <DescribePane key={describeEntry.id} entry={describeEntry} notes={notes} tags={tags} userId={user?.id ?? null} onTagListOpen={setTagListOpen} onDone={closePane} />
    ) : pane === "pomodoro" ? (
      <PanelPomodoroPane
        idleView={pomodoroView}
        setIdleChoice={setIdleChoice}
        chosenSession={chosenSession}
        setChosenSession={setChosenSession}
        stopConfirm={stopConfirm}
        setStopConfirm={setStopConfirm}
        collapse={closePane}
        direction={panel.direction}
      />
    ) : null;

  const paneBlock = pane ? (
    <div className={cn("min-h-0 flex-1 overflow-hidden", panel.direction === "up" ? "border-b" : "border-t")} data-pane={pane}>
      {paneContent}
    </div>
  ) : null;

  return (
    <div className="h-screen w-screen select-none" style={{ padding: inset }} data-testid="floating-panel" data-live={live ? "true" : undefined}>
      <div
        className={cn(
          "group relative flex h-full flex-col overflow-hidden rounded-[12px] bg-background text-foreground ring-1 ring-inset ring-border",
          !mac && "shadow-[0_4px_14px_rgba(0,0,0,0.25)]",
        )}
      >
        {panel.direction === "up" && paneBlock}
        <div
          {...{ [DRAG_REGION_ATTRIBUTE]: "true" }}
          data-slot="panel-row"
          className="relative flex h-11 shrink-0 items-center gap-1 px-1.5"
        >
          {row}
          {pomodoro.isActive && <PhaseLine />}
        </div>
        {panel.direction === "down" && paneBlock}
        {!pane && (
          <button
            type="button"
            aria-label="Close panel"
            title="Close panel (re-enable in Settings)"
            {...notDrag}
            onClick={() => {
              setEnabled(false);
              if (isDesktopShell()) void getCurrentWindow().close().catch(reportWindowFailure("close the floating panel"));
            }}
            className="absolute right-0.5 top-0.5 flex size-4 items-center justify-center rounded-full bg-muted text-muted-foreground opacity-0 transition-opacity hover:text-foreground focus-visible:opacity-100 group-hover:opacity-100"
          >
            <X aria-hidden className="size-3" />
          </button>
        )}
      </div>
    </div>
  );
}

/** The idle row's marks of what the last session had. */
function LastSessionMarks({ session, notes, tags }: { session: PanelLastSession; notes: boolean; tags: boolean }) {
  return (
    <>
      {tags && <TagIcon aria-hidden className={cn("size-4 shrink-0 text-muted-foreground", session.hasTags && "fill-current")} />}
      {notes && <StickyNote aria-hidden className={cn("size-4 shrink-0 text-muted-foreground", session.hasNote && "fill-current/20")} />}
    </>
  );
}

/** The note and tag marks of the current entry, from what its describe state shows. */
function CurrentMarks({
  entry,
  tagsEnabled,
  userId,
  render,
}: {
  entry: TimeEntry;
  tagsEnabled: boolean;
  userId: number | null;
  render(entry: TimeEntry, hasNote: boolean, hasTags: boolean, note: string, tagNames: string): ReactNode;
}) {
  const d = useEntryDescribe(entry, tagsEnabled, userId);
  return <>{render(entry, d.shownNote.trim() !== "", d.shownTags.length > 0, d.shownNote, d.shownTags.map((t) => t.name).join(", "))}</>;
}

function PhaseLine() {
  const pomodoro = usePomodoro();
  const done = pomodoro.totalMs > 0 ? 1 - phaseProgress(pomodoro.remainingMs, pomodoro.totalMs) : 0;
  return (
    <span aria-hidden className="absolute inset-x-0 bottom-0 h-0.5 bg-transparent">
      <span className={cn("block h-full", pomodoro.phase === "focus" ? "bg-orange-500" : "bg-green-500")} style={{ width: `${Math.round(done * 100)}%` }} />
    </span>
  );
}

function PomodoroControls({ onWaitingClick, stopConfirm, setStopConfirm }: { onWaitingClick(): void; stopConfirm: boolean; setStopConfirm(v: boolean): void }) {
  const pomodoro = usePomodoro();
  const phase = phaseNames[pomodoro.phase];
  let main: ReactNode;
  if (pomodoro.pendingTransition) {
    const word = pomodoro.pendingTransition === "focus" ? "Focus" : "Break";
    const text = `${word} is waiting - choose its activity`;
    main = (
      <button type="button" {...notDrag} aria-label={text} title={text} onClick={onWaitingClick} className="flex h-7 items-center gap-1 rounded-md px-1.5 text-sm hover:bg-muted">
        <span aria-hidden>{word === "Focus" ? "🍅" : "☕"}</span>
        {word}
        <Play aria-hidden className="size-3 fill-current" />
      </button>
    );
  } else {
    const paused = pomodoro.isPaused;
    main = (
      <button
        type="button"
        {...notDrag}
        aria-label={paused ? `${phase} paused - resume the pomodoro` : `${phase} - pause the pomodoro`}
        title={paused ? `${phase} paused - resume` : `${phase} - pause`}
        onClick={() => (paused ? pomodoro.resume() : pomodoro.pause())}
        className={cn("flex h-7 items-center gap-1 rounded-md px-1.5 text-sm font-semibold tabular-nums hover:bg-muted", paused && "opacity-60")}
      >
        {paused ? <Play aria-hidden className="size-3 fill-current" /> : <span aria-hidden>{pomodoro.phase === "focus" ? "🍅" : "☕"}</span>}
        {formatCountdown(pomodoro.remainingMs)}
      </button>
    );
  }
  return (
    <>
      {main}
      {stopConfirm ? (
        <>
          <button type="button" {...notDrag} onClick={() => setStopConfirm(false)} className="rounded px-1.5 py-0.5 text-xs hover:bg-muted">
            Cancel
          </button>
          <button
            type="button"
            {...notDrag}
            onClick={() => {
              setStopConfirm(false);
              void pomodoro.stopSession();
            }}
            className="rounded px-1.5 py-0.5 text-xs text-red-600 hover:bg-red-500/10"
          >
            Stop session
          </button>
        </>
      ) : (
        <RoundButton label="Stop the pomodoro session" onClick={() => setStopConfirm(true)} className="bg-red-500 text-white hover:bg-red-600 hover:text-white">
          <Square aria-hidden className="size-3 fill-current" />
        </RoundButton>
      )}
    </>
  );
}

function RowsPane({
  entries,
  current,
  byId,
  notesOrTags,
  onDescribe,
  onStop,
}: {
  entries: TimeEntry[];
  current: TimeEntry | null;
  byId: Map<number, Activity>;
  notesOrTags: boolean;
  onDescribe(entryId: number): void;
  onStop(activityId: number): void;
}) {
  const shown = entries.slice(0, 3).filter((e) => e.id !== current?.id);
  const beyond = entries.length - 3;
  return (
    <div className="flex flex-col">
      {shown.map((entry) => (
        <PanelSessionRow key={entry.id} entry={entry} activity={byId.get(entry.activity_id) ?? null} notesOrTags={notesOrTags} onDescribe={onDescribe} onStop={onStop} />
      ))}
      {beyond > 0 && <div className="flex h-11 items-center px-3 text-xs text-muted-foreground">+{beyond} more running</div>}
    </div>
  );
}

function PanelSessionRow({
  entry,
  activity,
  notesOrTags,
  onDescribe,
  onStop,
}: {
  entry: TimeEntry;
  activity: Activity | null;
  notesOrTags: boolean;
  onDescribe(entryId: number): void;
  onStop(activityId: number): void;
}) {
  const now = useNow();
  const name = activity?.name ?? "Activity";
  const seconds = (now - new Date(entry.start_time).getTime()) / 1000;
  const note = entry.note ?? "";
  return (
    <div className="flex h-11 items-center gap-2 px-2" data-activity-id={entry.activity_id}>
      <Box color={activity?.icon_color} size={24}>
        <ActivityIcon icon={activity?.icon ?? null} iconColor={activity?.icon_color ?? null} size={16} />
      </Box>
      <span className="min-w-0 flex-1 truncate text-sm">{name}</span>
      {notesOrTags && (
        <RoundButton label={note ? `Edit the note on ${name}` : `Add a note to ${name}`} title={note || `Add a note to ${name}`} onClick={() => onDescribe(entry.id)}>
          <StickyNote aria-hidden className="size-4" />
        </RoundButton>
      )}
      <span className="shrink-0 text-sm tabular-nums text-muted-foreground">{formatClock(seconds)}</span>
      <RoundButton label={`Stop ${name}`} onClick={() => onStop(entry.activity_id)} className="bg-red-500 text-white hover:bg-red-600 hover:text-white">
        <Square aria-hidden className="size-3 fill-current" />
      </RoundButton>
    </div>
  );
}

function DescribePane({
  entry,
  notes,
  tags,
  userId,
  onTagListOpen,
  onDone,
}: {
  entry: TimeEntry;
  notes: boolean;
  tags: boolean;
  userId: number | null;
  onTagListOpen(open: boolean): void;
  onDone(): void;
}) {
  const describe = useEntryDescribe(entry, tags, userId);
  return (
    <div className="h-full overflow-y-auto p-3">
      <DescriptionFields
        describe={describe}
        notes={notes}
        tags={tags}
        noteHeading="Note"
        notePlaceholder="What is this session about?"
        noteRows={3}
        tagsPopover
        onTagListOpen={onTagListOpen}
        onDone={onDone}
      />
    </div>
  );
}
