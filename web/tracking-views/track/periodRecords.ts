// The track page's records for a week, month or year: the period's minutes in place of today's time
// (less the running entry's live part, which the views add back), and the goal's target summed over
// the period as a daily goal.
import type { Activity, TimeEntry } from "@/foundation/api/records";
import { goalTargetForPeriod, type GoalPeriodKind } from "../goals";
import { reportedWithoutLive, splitSeconds } from "../liveTime";

export interface PeriodFigures {
  minutes: Map<number, number>;
  measuredAtMs: number;
}

export function periodRecords(
  activities: readonly Activity[],
  period: GoalPeriodKind,
  figures: PeriodFigures,
  currentEntry: TimeEntry | null,
  today: Date,
  weekStartsOn: number,
): Activity[] {
  return activities.map((activity) => {
    const running =
      currentEntry && currentEntry.activity_id === activity.id ? { start: currentEntry.today_start_time ?? currentEntry.start_time } : null;
    const seconds = reportedWithoutLive((figures.minutes.get(activity.id) ?? 0) * 60, figures.measuredAtMs, running);
    const target = activity.goal ? goalTargetForPeriod(activity.goal, period, today, weekStartsOn) : null;
    return {
      ...activity,
      todayTrackedTime: splitSeconds(seconds),
      goal: target === null ? null : { ...activity.goal!, periodType: "daily", targetMinutes: target, customSchedule: null },
    };
  });
}
