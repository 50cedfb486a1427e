"use client";
// The floating panel's pomodoro pane: a compact timer with its controls, the choice of which running
// session to time, a pick of the activity to focus on, and the choice of the next phase's activity.
import { ChevronDown, ChevronUp, ChevronsUpDown, Minus, Pause, Play, Plus, RotateCcw, SkipForward, Square } from "lucide-react";
import type { TimeEntry } from "@/foundation/api/records";
import { cn } from "@/foundation/cn";
import { useAuth } from "@/foundation/session/auth";
import { useDataStore } from "@/foundation/store/dataStore";
import { useTimeTracking } from "@/tracking";
import type { PomodoroPaneView } from "@/tracking/desktop";
import {
  canAddMinute,
  canRemoveMinute,
  completedSessions,
  formatCountdown,
  newestEntry,
  phaseProgress,
  plannedMinutes,
  pomodoroSettingsFromProfile,
  usePomodoro,
  type PomodoroPhase,
  type PomodoroSettings,
} from "@/tracking/pomodoro";
import { ActivityIcon, ActivityPicker } from "@/tracking-views";

export const phaseNames: Record<PomodoroPhase, string> = { focus: "Focus", short_break: "Short break", long_break: "Long break" };
const phaseColour = (phase: PomodoroPhase) => (phase === "focus" ? "text-orange-500" : "text-green-600");
const phaseFill = (phase: PomodoroPhase) => (phase === "focus" ? "bg-orange-500" : "bg-green-500");

const minutesOf = (ms: number) => Math.round(ms / 60_000);

/** "25 min focus · 5 min break · 15 min long". */
export function settingsLine(s: PomodoroSettings): string {
  return `${minutesOf(s.focusDurationMs)} min focus \u00b7 ${minutesOf(s.shortBreakDurationMs)} min break \u00b7 ${minutesOf(s.longBreakDurationMs)} min long`;
}

/** The session to time while idle: the chosen running entry, else the newest one. */
export function sessionToTime(running: readonly TimeEntry[], chosenId: number | null): TimeEntry | null {
  return running.find((e) => e.id === chosenId) ?? newestEntry(running);
}

/** The label of the skip button of a waiting phase. */
export function skipLabel(waiting: PomodoroPhase, focusActivityName: string | null, focusDiffers: boolean): string {
  if (waiting === "focus" && focusActivityName && focusDiffers) return `Skip - back to ${focusActivityName}`;
  return "Skip - keep what is tracked";
}

export interface PanelPomodoroPaneProps {
  idleView: PomodoroPaneView;
  setIdleChoice(choice: "activities" | "sessions" | null): void;
  chosenSession: number | null;
  setChosenSession(id: number | null): void;
  stopConfirm: boolean;
  setStopConfirm(value: boolean): void;
  collapse(): void;
  direction: "up" | "down";
}

export function PanelPomodoroPane(props: PanelPomodoroPaneProps) {
  const pomodoro = usePomodoro();
  const { runningEntries, currentEntry, startTracking } = useTimeTracking();
  const { user } = useAuth();
  const activities = useDataStore((s) => s.activities);
  const byId = new Map(activities.map((a) => [a.id, a]));
  const settings = pomodoro.sessionSettings ?? pomodoroSettingsFromProfile(user);
  const line = <p className="text-center text-xs text-muted-foreground">{settingsLine(settings)}</p>;

  if (pomodoro.isActive && pomodoro.pendingTransition) {
    const waiting = pomodoro.pendingTransition;
    const name = phaseNames[waiting];
    const focusActivity = pomodoro.focusActivityId != null ? byId.get(pomodoro.focusActivityId) : undefined;
    const differs = pomodoro.focusActivityId != null && pomodoro.focusActivityId !== (currentEntry?.activity_id ?? null);
    return (
      <div className="flex h-full flex-col gap-2 p-2" data-view="choose">
        <h2 className="text-sm font-semibold">
          {waiting === "focus" ? "🍅" : "☕"} Switching to {name}
        </h2>
        <div className="min-h-0 flex-1">
          <ActivityPicker
            activities={activities}
            value={currentEntry?.activity_id ?? null}
            contextActivityId={currentEntry?.activity_id ?? null}
            onChange={(id) => id !== null && void pomodoro.confirmTransition(id)}
            trackableOnly
            showIcons
            showNoneOption={false}
            searchPlaceholder={`Activity for the ${name.toLowerCase()}...`}
          />
        </div>
        <div className="flex gap-2">
          {pomodoro.pendingTransitionCancellable && (
            <button type="button" onClick={() => void pomodoro.cancelTransition()} className="rounded-md px-2 py-1 text-sm hover:bg-muted">
              Back
            </button>
          )}
          <button type="button" onClick={() => void pomodoro.skipTransition()} className="ml-auto rounded-md px-2 py-1 text-sm hover:bg-muted">
            {skipLabel(waiting, focusActivity?.name ?? null, differs)}
          </button>
        </div>
      </div>
    );
  }

  if (!pomodoro.isActive && props.idleView === "sessions") {
    const chosen = sessionToTime(runningEntries, props.chosenSession);
    return (
      <div className="flex h-full flex-col gap-2 p-2" data-view="sessions">
        <h2 className="text-sm font-semibold">🍅 Which session?</h2>
        <ul className="flex flex-col gap-1">
          {runningEntries.map((entry) => {
            const a = byId.get(entry.activity_id);
            return (
              <li key={entry.id}>
                <button
                  type="button"
                  aria-pressed={chosen?.id === entry.id}
                  onClick={() => {
                    props.setChosenSession(entry.id);
                    props.setIdleChoice(null);
                  }}
                  className={cn("flex h-9 w-full items-center gap-2 rounded-md px-2 text-left text-sm hover:bg-muted", chosen?.id === entry.id && "bg-muted font-medium")}
                >
                  <ActivityIcon icon={a?.icon ?? null} iconColor={a?.icon_color ?? null} size={16} />
                  <span className="truncate">{a?.name ?? "Activity"}</span>
                </button>
              </li>
            );
          })}
        </ul>
        {line}
      </div>
    );
  }

  if (!pomodoro.isActive && props.idleView === "pick") {
    return (
      <div className="flex h-full flex-col gap-2 p-2" data-view="pick">
        <h2 className="text-sm font-semibold">🍅 Start a focus on...</h2>
        {line}
        <div
          className="min-h-0 flex-1"
          onKeyDown={(e) => {
            if (e.key === "Escape") props.setIdleChoice(null);
          }}
        >
          <ActivityPicker
            activities={activities}
            onChange={(id) => {
              if (id === null) return;
              props.setIdleChoice(null);
              startTracking(id)
                .then(() => pomodoro.startPomodoro(id))
                .catch(() => {});
            }}
            onRequestClose={() => {}}
            trackableOnly
            showIcons
            showNoneOption={false}
            searchPlaceholder="Search activities..."
          />
        </div>
        <button type="button" onClick={() => props.setIdleChoice(null)} className="self-start rounded-md px-2 py-1 text-sm hover:bg-muted">
          Back
        </button>
      </div>
    );
  }

  return <TimerView {...props} settings={settings} byId={byId} />;
}

function TimerView({
  settings,
  byId,
  ...props
}: PanelPomodoroPaneProps & { settings: PomodoroSettings; byId: Map<number, { name: string; icon: string | null; icon_color: string | null }> }) {
  const pomodoro = usePomodoro();
  const { runningEntries } = useTimeTracking();
  const on = pomodoro.isActive;
  const phase: PomodoroPhase = on ? pomodoro.phase : "focus";
  const remaining = on ? pomodoro.remainingMs : settings.focusDurationMs;
  const total = on ? pomodoro.totalMs : settings.focusDurationMs;
  const session = on ? pomodoro.sessionNumber : 1;
  const done = on ? completedSessions(pomodoro) : 0;
  const base = on ? plannedMinutes(pomodoro.totalMs, pomodoro.extensionMs) : minutesOf(settings.focusDurationMs);
  const extension = on ? minutesOf(pomodoro.extensionMs) : 0;
  const progress = on ? 1 - phaseProgress(pomodoro.remainingMs, pomodoro.totalMs) : 0;
  const timed = sessionToTime(runningEntries, props.chosenSession);
  const timedActivity = timed ? byId.get(timed.activity_id) : undefined;

  const play = () => {
    if (on) return pomodoro.isPaused ? pomodoro.resume() : pomodoro.pause();
    if (timed) pomodoro.startPomodoro(timed.activity_id);
    else props.setIdleChoice("activities");
  };

  return (
    <div className="flex h-full flex-col gap-2 px-3 py-2" data-view="timer">
      <div className="flex items-center gap-2">
        <span className={cn("text-xs font-semibold uppercase tracking-wide", on ? phaseColour(phase) : "text-foreground")}>{phaseNames[phase]}</span>
        <span className="text-xs text-muted-foreground">
          Session {session} of {settings.sessionsBeforeLongBreak}
        </span>
        <span aria-hidden className="flex gap-1">
          {Array.from({ length: settings.sessionsBeforeLongBreak }, (_, i) => (
            <span key={i} className={cn("size-1.5 rounded-full", i < done ? phaseFill(phase) : "bg-muted-foreground/30")} />
          ))}
        </span>
        <button type="button" aria-label="Collapse" title="Collapse" onClick={props.collapse} className="ml-auto rounded p-1 hover:bg-muted">
          {props.direction === "up" ? <ChevronUp aria-hidden className="size-4" /> : <ChevronDown aria-hidden className="size-4" />}
        </button>
      </div>
      <div className="flex items-baseline justify-center gap-2">
        <span className={cn("text-4xl font-semibold tabular-nums", (!on || pomodoro.isPaused) && "opacity-50")}>{formatCountdown(remaining)}</span>
        <span className="text-xs text-muted-foreground">
          {base}
          {extension > 0 && ` + ${extension}`} min
        </span>
      </div>
      <div className="h-1 w-full overflow-hidden rounded-full bg-muted">
        <div className={cn("h-full", phaseFill(phase))} style={{ width: `${Math.round(progress * 100)}%` }} />
      </div>
      <div className="flex items-center justify-center gap-2">
        <IconButton label="Remove a minute" disabled={!on || !canRemoveMinute(pomodoro)} onClick={() => pomodoro.adjustPhase(-1)}>
          <Minus aria-hidden className="size-4" />
        </IconButton>
        <IconButton label="Restart phase" disabled={!on} onClick={pomodoro.restartPhase}>
          <RotateCcw aria-hidden className="size-4" />
        </IconButton>
        <button
          type="button"
          aria-label={on ? (pomodoro.isPaused ? "Resume" : "Pause") : "Start a focus"}
          title={on ? (pomodoro.isPaused ? "Resume" : "Pause") : "Start a focus"}
          onClick={play}
          className={cn("flex size-10 items-center justify-center rounded-full text-white", on ? "bg-foreground/80" : "bg-orange-500 hover:bg-orange-600")}
        >
          {on && !pomodoro.isPaused ? <Pause aria-hidden className="size-5" /> : <Play aria-hidden className="size-5 fill-current" />}
        </button>
        <IconButton label="Skip to next" disabled={!on} onClick={() => void pomodoro.skipToNext()}>
          <SkipForward aria-hidden className="size-4" />
        </IconButton>
        <IconButton label="Add a minute" disabled={!on || !canAddMinute(pomodoro)} onClick={() => pomodoro.adjustPhase(1)}>
          <Plus aria-hidden className="size-4" />
        </IconButton>
      </div>
      <div className="flex justify-center text-xs text-muted-foreground">
        {on ? (
          props.stopConfirm ? (
            <span className="flex gap-2">
              <button type="button" onClick={() => props.setStopConfirm(false)} className="rounded px-2 py-0.5 hover:bg-muted">
                Cancel
              </button>
              <button
                type="button"
                onClick={() => {
                  props.setStopConfirm(false);
                  void pomodoro.stopSession();
                }}
                className="rounded px-2 py-0.5 text-red-600 hover:bg-red-500/10"
              >
                Stop session
              </button>
            </span>
          ) : (
            <button type="button" onClick={() => props.setStopConfirm(true)} className="flex items-center gap-1 rounded px-2 py-0.5 hover:bg-muted">
              <Square aria-hidden className="size-3" /> Stop session
            </button>
          )
        ) : runningEntries.length >= 2 && timed ? (
          <button
            type="button"
            title="Choose which session to time"
            onClick={() => props.setIdleChoice("sessions")}
            className="flex items-center gap-1 rounded px-2 py-0.5 hover:bg-muted"
          >
            on {timedActivity?.name ?? "Activity"}
            <ChevronsUpDown aria-hidden className="size-3" />
          </button>
        ) : runningEntries.length === 1 && timed ? (
          <span className="flex items-center gap-1">
            on <ActivityIcon icon={timedActivity?.icon ?? null} iconColor={timedActivity?.icon_color ?? null} size={14} /> {timedActivity?.name ?? "Activity"}
          </span>
        ) : (
          <span>Play picks the activity</span>
        )}
      </div>
    </div>
  );
}

function IconButton({ label, disabled, onClick, children }: { label: string; disabled?: boolean; onClick(): void; children: React.ReactNode }) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      disabled={disabled}
      onClick={onClick}
      className="flex size-8 items-center justify-center rounded-full text-muted-foreground hover:bg-muted hover:text-foreground disabled:pointer-events-none disabled:opacity-40"
    >
      {children}
    </button>
  );
}
