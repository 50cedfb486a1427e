"use client";
// The panel's clock: this session, this activity today ("Σ") or the time left to today's goal, cycled by
// a click and kept; on a window at least 440 px wide the time left stands beside it instead.
import type { Activity, TimeEntry } from "@/foundation/api/records";
import { cn } from "@/foundation/cn";
import { elapsedSeconds } from "@/tracking";
import {
  clockModeTitle,
  formatClock,
  nextClockMode,
  type PanelClockMode,
} from "@/tracking/desktop";
import {
  GoalLeftLabel,
  GoalMetBadge,
  goalProgress,
  goalRemainingShort,
  goalRemainingText,
  goalTargetForDay,
  todayTotalSeconds,
  trackedSeconds,
  useFirstSeen,
  useNow,
} from "@/tracking-views";

export interface PanelClockProps {
  activity: Pick<Activity, "goal" | "todayTrackedTime"> | null;
  /** The running entry, or none for the idle row. */
  entry: TimeEntry | null;
  /** The idle row's last session length. */
  idleSeconds?: number;
  measuredAt: number;
  /** The window is at least 440 px wide: the time left stands beside the clock. */
  wideWindow: boolean;
  remainingEnabled: boolean;
  mode: PanelClockMode;
  onMode(mode: PanelClockMode): void;
}

export function PanelClock({ activity, entry, idleSeconds = 0, measuredAt, wideWindow: wide, remainingEnabled, mode, onMode }: PanelClockProps) {
  const now = useNow(entry !== null || mode === "day");
  const firstSeen = useFirstSeen(entry?.start_time ?? null);
  const session = entry ? elapsedSeconds(entry.start_time, now, { firstSeen }) : idleSeconds;
  const total = todayTotalSeconds(trackedSeconds(activity?.todayTrackedTime), measuredAt, now, entry ? { start: entry.start_time, firstSeen } : null);
  const goal = activity?.goal ?? null;
  const target = goal ? goalTargetForDay(goal, new Date(now)) : null;
  const minutes = total / 60;
  const left = remainingEnabled && goal ? goalRemainingText(minutes, target, goal.goalType) : null;
  const met = remainingEnabled && goal !== null && target !== null && target > 0 && left === null;
  const status = goal && target !== null ? goalProgress(minutes, target, goal.goalType).status : "success";
  const leftAvailable = !wide && left !== null;
  const shown = mode === "left" && !leftAvailable ? "session" : mode;
  const title = clockModeTitle(shown, leftAvailable);

  const content =
    shown === "left" && goal ? (
      <GoalLeftLabel goalType={goal.goalType} text={(goalRemainingShort(minutes, target, goal.goalType) ?? left)!} status={status} />
    ) : shown === "day" ? (
      `Σ ${formatClock(total)}`
    ) : (
      formatClock(session)
    );
  return (
    <>
      <button
        type="button"
        title={title}
        aria-label={title}
        data-testid="panel-clock"
        onClick={() => onMode(nextClockMode(shown, leftAvailable))}
        className={cn("shrink-0 rounded-md px-1.5 py-1 text-sm font-semibold tabular-nums hover:bg-muted", met && "text-green-600 dark:text-green-400", !entry && "text-muted-foreground")}
      >
        {met && goal && shown !== "left" ? <GoalMetBadge goalType={goal.goalType}>{content}</GoalMetBadge> : content}
      </button>
      {wide && left && goal && <GoalLeftLabel goalType={goal.goalType} text={left} status={status} />}
    </>
  );
}
