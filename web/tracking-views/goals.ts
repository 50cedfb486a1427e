// Goal arithmetic shared by every tracking view: a goal's target on a day or over a period, its
// progress with the status bands, the time-left texts, and the clock and duration texts.
import {
  differenceInCalendarDays,
  eachDayOfInterval,
  endOfMonth,
  endOfWeek,
  endOfYear,
  getDate,
  getDay,
  isValid,
  lastDayOfMonth,
  parse,
  startOfMonth,
  startOfWeek,
  startOfYear,
} from "date-fns";
import type { ActivityGoal, DayName, GoalType } from "@/foundation/api/records";
import { firstDayOfWeek } from "@/foundation/format";

export type GoalStatus = "success" | "warning" | "danger";
export type GoalPeriodKind = "week" | "month" | "year";

export interface GoalProgress {
  fillPercent: number;
  progressPercent: number;
  status: GoalStatus;
  colorClass: string;
  applies: boolean;
}

export const goalTypeOrder: readonly GoalType[] = ["minimum", "maximum", "exact"];

export const goalTypeInfo: Record<GoalType, { label: string; fullLabel: string; tone: "green" | "red" | "amber" }> = {
  minimum: { label: "Min", fullLabel: "Minimum", tone: "green" },
  maximum: { label: "Max", fullLabel: "Maximum", tone: "red" },
  exact: { label: "Exact", fullLabel: "Exact", tone: "amber" },
};

export type GoalStyleKey = GoalStatus | "good" | "none";

export const goalStatusStyle: Record<GoalStyleKey, { background: string; textClass: string }> = {
  success: { background: "rgba(34, 197, 94, 0.25)", textClass: "text-green-600 dark:text-green-400" },
  good: { background: "rgba(34, 197, 94, 0.25)", textClass: "text-green-600 dark:text-green-400" },
  warning: { background: "rgba(234, 179, 8, 0.2)", textClass: "text-amber-600 dark:text-amber-400" },
  danger: { background: "rgba(239, 68, 68, 0.2)", textClass: "text-red-600 dark:text-red-400" },
  none: { background: "rgba(148, 163, 184, 0.1)", textClass: "text-muted-foreground" },
};

const statusClass: Record<GoalStatus, string> = {
  success: "bg-green-500",
  warning: "bg-amber-500",
  danger: "bg-red-500",
};

const dayNames: readonly DayName[] = ["sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"];

const positive = (value: unknown): number | null =>
  typeof value === "number" && Number.isFinite(value) && value > 0 ? value : null;

function monthlyTarget(schedule: Record<string, number>, date: Date): number {
  const day = getDate(date);
  const own = positive(schedule[String(day)]);
  if (own !== null) return own;
  const last = getDate(lastDayOfMonth(date));
  if (day !== last) return 0;
  const named = positive(schedule.last);
  if (named !== null) return named;
  // The month's last day also carries the days it does not have (a "31" in April).
  for (let d = last + 1; d <= 31; d++) {
    const beyond = positive(schedule[String(d)]);
    if (beyond !== null) return beyond;
  }
  return 0;
}

function intervalApplies(every: unknown, from: unknown, date: Date): boolean {
  if (typeof every !== "number" || !Number.isInteger(every) || every < 2 || every > 30) return false;
  if (typeof from !== "string" || !/^\d{4}-\d{2}-\d{2}$/.test(from)) return false;
  const start = parse(from, "yyyy-MM-dd", new Date(0));
  if (!isValid(start)) return false;
  const d = differenceInCalendarDays(date, start);
  return d >= 0 && d % every === 0;
}

/** The goal's target in minutes on the date, or null when the goal sets none that day. */
export function goalTargetForDay(goal: ActivityGoal | null | undefined, date: Date = new Date()): number | null {
  if (!goal || !goal.periodType || goal.paused) return null;
  const weekday = getDay(date);
  const schedule = goal.customSchedule;
  switch (goal.periodType) {
    case "daily":
      return goal.targetMinutes;
    case "workday":
      return weekday >= 1 && weekday <= 5 ? goal.targetMinutes : null;
    case "weekend":
      return weekday === 0 || weekday === 6 ? goal.targetMinutes : null;
    case "weekly":
      if (schedule?.type !== "weekly") return null;
      return positive(schedule.schedule?.[dayNames[weekday]]) ?? 0;
    case "monthly":
      if (schedule?.type !== "monthly") return null;
      return monthlyTarget(schedule.schedule ?? {}, date);
    case "interval":
      if (schedule?.type !== "interval") return null;
      return intervalApplies(schedule.every, schedule.from, date) ? goal.targetMinutes : null;
    default:
      return null;
  }
}

function periodDays(period: GoalPeriodKind, date: Date, weekStartsOn: number): Date[] {
  const ws = weekStartsOn as 0 | 1 | 2 | 3 | 4 | 5 | 6;
  const range =
    period === "week"
      ? { start: startOfWeek(date, { weekStartsOn: ws }), end: endOfWeek(date, { weekStartsOn: ws }) }
      : period === "month"
        ? { start: startOfMonth(date), end: endOfMonth(date) }
        : { start: startOfYear(date), end: endOfYear(date) };
  return eachDayOfInterval(range);
}

/** The sum of the day targets over the week (locale start), month or year holding the date. */
export function goalTargetForPeriod(
  goal: ActivityGoal | null | undefined,
  period: GoalPeriodKind,
  date: Date = new Date(),
  weekStartsOn: number = firstDayOfWeek(),
): number | null {
  let sum: number | null = null;
  for (const day of periodDays(period, date, weekStartsOn)) {
    const target = goalTargetForDay(goal, day);
    if (target !== null) sum = (sum ?? 0) + target;
  }
  return sum;
}

/**
 * Progress of m tracked minutes against the target T. The bands are judged on m and T themselves
 * (10 × |T − m| ≤ T rather than |100 − 100 m / T| ≤ 10), so a value on a band's edge is never pushed
 * across it by a rounding error: 66 minutes of an exact 60 is on the 10 % edge and counts as met.
 */
export function goalProgress(minutes: number, target: number | null | undefined, goalType: GoalType | string): GoalProgress {
  const result = (fill: number, progress: number, status: GoalStatus, applies = true): GoalProgress => ({
    fillPercent: fill,
    progressPercent: progress,
    status,
    colorClass: statusClass[status],
    applies,
  });
  if (target === null || target === undefined) return result(0, 0, "success", false);
  if (!(goalType in goalTypeInfo)) return result(0, 0, "success", false);
  const m = minutes;
  if (target === 0) {
    if (m > 0) return result(100, 100, goalType === "minimum" ? "success" : "danger");
    return result(0, 0, "success");
  }
  const p = (100 * m) / target;
  const fill = Math.min(100, p);
  let status: GoalStatus;
  if (goalType === "minimum") status = m >= target ? "success" : 10 * m >= 7 * target ? "warning" : "danger";
  else if (goalType === "maximum") status = m <= target ? "success" : "danger";
  else {
    const off = 10 * Math.abs(target - m);
    status = off <= target ? "success" : off <= 3 * target ? "warning" : "danger";
  }
  return result(fill, p, status);
}

/** "45m", "2h", "1h 30m". */
export function goalMinutesText(minutes: number): string {
  const whole = Math.max(0, Math.floor(minutes));
  const h = Math.floor(whole / 60);
  const m = whole % 60;
  if (h === 0) return `${m}m`;
  if (m === 0) return `${h}h`;
  return `${h}h ${m}m`;
}

const upToMinutes = (seconds: number) => goalMinutesText(Math.ceil(seconds / 60));

/** Seconds left to the target (negative when over), or null when no time-left text applies. */
function secondsLeft(minutes: number, target: number | null | undefined): number | null {
  if (target === null || target === undefined || !(target > 0)) return null;
  return Math.round((target - minutes) * 60);
}

export function goalRemainingText(minutes: number, target: number | null | undefined, goalType: GoalType | string): string | null {
  const a = secondsLeft(minutes, target);
  if (a === null) return null;
  switch (goalType) {
    case "minimum":
      return a > 0 ? `${upToMinutes(a)} left` : null;
    case "maximum":
      return a < 0 ? `${upToMinutes(-a)} over` : `${goalMinutesText(Math.floor(a / 60))} left`;
    case "exact":
      if (goalProgress(minutes, target, goalType).status === "success") return null;
      return a > 0 ? `${upToMinutes(a)} short` : `${upToMinutes(-a)} over`;
    default:
      return null;
  }
}

export function goalRemainingShort(minutes: number, target: number | null | undefined, goalType: GoalType | string): string | null {
  if (goalRemainingText(minutes, target, goalType) === null) return null;
  const a = secondsLeft(minutes, target)!;
  if (a < 0) return `+${goalMinutesText(Math.ceil(-a / 60))}`;
  return `\u2212${goalMinutesText(goalType === "maximum" ? Math.floor(a / 60) : Math.ceil(a / 60))}`;
}

const two = (n: number) => String(n).padStart(2, "0");

/** "h:mm:ss" from an hour up, else "m:ss"; "0:00" for nothing. */
export function clockText(seconds: number): string {
  if (!(seconds > 0)) return "0:00";
  const whole = Math.floor(seconds);
  const h = Math.floor(whole / 3600);
  const m = Math.floor((whole % 3600) / 60);
  const s = whole % 60;
  return h > 0 ? `${h}:${two(m)}:${two(s)}` : `${m}:${two(s)}`;
}

/** One unit where space is short: "45s", "12m", "3h". */
export function compactDuration(seconds: number): string {
  if (!(seconds > 0)) return "0s";
  if (seconds < 60) return `${Math.floor(seconds)}s`;
  if (seconds < 3600) return `${Math.floor(seconds / 60)}m`;
  return `${Math.floor(seconds / 3600)}h`;
}
