"use client";
// The time marks of list rows: the goal pill, the tracked-today label and a category's total.
import type { Activity, GoalType, TimeEntry } from "@/foundation/api/records";
import { cn } from "@/foundation/cn";
import { GoalTypeGlyph } from "../GoalLabels";
import {
  clockText,
  compactDuration,
  goalMinutesText,
  goalProgress,
  goalRemainingText,
  goalStatusStyle,
  goalTargetForDay,
  type GoalProgress,
} from "../goals";
import { trackedSeconds, useLiveSeconds, useTrackedTodayCounter } from "../liveTime";
import { categoryShareSeconds, fullDurationText } from "./listModel";

export interface GoalPillProps {
  seconds: number;
  targetMinutes: number;
  goalType: GoalType;
  progress: GoalProgress;
  /** The time-left text, when the user shows it. */
  remaining?: string | null;
  wide: boolean;
}

export function GoalPill({ seconds, targetMinutes, goalType, progress, remaining, wide }: GoalPillProps) {
  const fill = Math.min(100, progress.fillPercent);
  const target = goalMinutesText(targetMinutes);
  const label = `${clockText(seconds)} of ${target} ${goalType} goal${remaining ? `, ${remaining}` : ""}`;
  return (
    <span
      title={label}
      aria-label={label}
      role="img"
      data-testid="goal-pill"
      className={cn("relative inline-flex h-5 shrink-0 items-center overflow-hidden rounded-full px-2 text-xs tabular-nums", goalStatusStyle[progress.status].textClass)}
      style={{ background: goalStatusStyle.none.background }}
    >
      <span
        aria-hidden
        className={cn("absolute inset-y-0 left-0 transition-[width] duration-1000", fill >= 100 ? "rounded-full" : "rounded-l-full")}
        style={{ width: `${fill}%`, background: goalStatusStyle[progress.status].background }}
      />
      <span aria-hidden className="relative flex items-center gap-1">
        <GoalTypeGlyph goalType={goalType} className="size-3" />
        {wide ? (
          <>
            {clockText(seconds)}
            <span className="opacity-60">/</span>
            {target}
            {remaining && (
              <>
                <span className="opacity-60">·</span>
                {remaining}
              </>
            )}
          </>
        ) : (
          compactDuration(seconds)
        )}
      </span>
    </span>
  );
}

/** The pill of an activity's goal today for a total, or null when no target applies today. */
export function goalPillFor(
  activity: Pick<Activity, "goal">,
  seconds: number,
  wide: boolean,
  remainingEnabled: boolean,
  today = new Date(),
) {
  const goal = activity.goal;
  const target = goal ? goalTargetForDay(goal, today) : null;
  if (!goal || target === null) return null;
  const minutes = seconds / 60;
  const progress = goalProgress(minutes, target, goal.goalType);
  const remaining = remainingEnabled ? goalRemainingText(minutes, target, goal.goalType) : null;
  return <GoalPill seconds={seconds} targetMinutes={target} goalType={goal.goalType} progress={progress} remaining={remaining} wide={wide} />;
}

/** A row's time today: the goal pill when a target applies, else the time (nothing for none). */
export function TrackedTodayLabel({
  activity,
  runningStart,
  wide,
  remainingEnabled,
}: {
  activity: Activity;
  runningStart: string | null;
  wide: boolean;
  remainingEnabled: boolean;
}) {
  const seconds = useTrackedTodayCounter(activity.todayTrackedTime, runningStart ? { start: runningStart } : null, { dropOnNewDay: true });
  const pill = goalPillFor(activity, seconds, wide, remainingEnabled);
  if (pill) return pill;
  if (seconds <= 0) return null;
  return <span className="shrink-0 text-sm tabular-nums text-muted-foreground">{wide ? fullDurationText(seconds) : compactDuration(seconds)}</span>;
}

/** A category group's time today: its share of each member's time, with the current entry's live part. */
export function AreaTotal({
  areaId,
  activities,
  currentEntry,
  wide,
}: {
  areaId: number | null;
  activities: readonly Activity[];
  currentEntry: TimeEntry | null;
  wide: boolean;
}) {
  const current = currentEntry ? activities.find((a) => a.id === currentEntry.activity_id) ?? null : null;
  const live = useLiveSeconds(currentEntry?.today_start_time ?? currentEntry?.start_time ?? null, current !== null);
  let total = 0;
  for (const activity of activities) total += categoryShareSeconds(trackedSeconds(activity.todayTrackedTime), activity, areaId);
  if (current) total += categoryShareSeconds(live, current, areaId);
  if (total <= 0) return null;
  return <span className="text-xs font-medium tabular-nums text-muted-foreground">{wide ? clockText(total) : compactDuration(total)}</span>;
}
