// Tracked time over periods and goal targets, shared by the activity lists, statistics and exports.
import { DAY_NAMES, addDays, dayStart, daysBetween, endOfMonth, isDate, localDate, periodRange, weekday } from './calendar.mjs';

// Entries of the user overlapping [from, to), optionally filtered by tag ids ("any" or "all").
export function entriesInRange(store, user, from, to, tagFilter) {
  const now = store.now();
  return store.entriesOf(user).filter((e) => {
    const end = e.end ?? now;
    if (end <= from || e.start >= to) return false;
    if (tagFilter?.ids?.length) {
      const has = (id) => e.tags.includes(id);
      return tagFilter.match === 'all' ? tagFilter.ids.every(has) : tagFilter.ids.some(has);
    }
    return true;
  });
}

export function clippedMs(e, from, to, now) {
  return Math.max(0, Math.min(e.end ?? now, to) - Math.max(e.start, from));
}

// With `endedOnly` an entry that still runs counts nothing (the activity list's todayTrackedTime: the
// client adds the running part itself as the clock goes).
export function secondsByActivity(store, user, from, to, tagFilter, { endedOnly = false } = {}) {
  const now = store.now();
  const out = new Map();
  for (const e of entriesInRange(store, user, from, to, tagFilter)) {
    if (endedOnly && e.end == null) continue;
    out.set(e.activity_id, (out.get(e.activity_id) ?? 0) + clippedMs(e, from, to, now) / 1000);
  }
  return out;
}

// Wall-clock time covered by at least one entry, and by at least two, in [from, to).
export function coverage(store, entries, from, to) {
  const now = store.now();
  const points = [];
  for (const e of entries) {
    const s = Math.max(e.start, from);
    const t = Math.min(e.end ?? now, to);
    if (t > s) points.push([s, 1], [t, -1]);
  }
  points.sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  let depth = 0; let last = 0; let once = 0; let twice = 0;
  for (const [t, d] of points) {
    if (depth >= 1) once += t - last;
    if (depth >= 2) twice += t - last;
    depth += d;
    last = t;
  }
  return { coveredMs: once, parallelMs: twice };
}

export function splitSeconds(h) {
  const s = Math.floor(h);
  return { hours: Math.floor(s / 3600), minutes: Math.floor((s % 3600) / 60), seconds: s % 60 };
}

// Target minutes of a goal on one calendar day, or null when the goal sets none that day.
export function dailyGoalMinutes(goal, date) {
  if (!goal || goal.paused) return null;
  const day = weekday(date);
  const sched = goal.customSchedule;
  switch (goal.periodType) {
    case 'daily': return goal.targetMinutes;
    case 'workday': return day >= 1 && day <= 5 ? goal.targetMinutes : null;
    case 'weekend': return day === 0 || day === 6 ? goal.targetMinutes : null;
    case 'weekly': return sched?.type === 'weekly' ? (sched.schedule?.[DAY_NAMES[day]] ?? 0) : null;
    case 'monthly': {
      if (sched?.type !== 'monthly') return null;
      const dom = String(Number(date.slice(8)));
      if (date === endOfMonth(date) && sched.schedule?.last != null) return sched.schedule.last;
      return sched.schedule?.[dom] ?? 0;
    }
    case 'interval': {
      if (sched?.type !== 'interval' || !isDate(sched.from)) return null;
      const d = daysBetween(sched.from, date);
      return d >= 0 && d % sched.every === 0 ? goal.targetMinutes : null;
    }
    default: return null;
  }
}

// Target minutes of a goal over an inclusive date range (a week or a month), or null.
export function rangeGoalMinutes(goal, start, end, kind) {
  if (!goal || goal.paused) return null;
  if (goal.periodType === 'weekly' && kind === 'week' && !goal.customSchedule) return goal.targetMinutes;
  if (goal.periodType === 'monthly' && kind === 'month' && !goal.customSchedule) return goal.targetMinutes;
  let sum = 0; let any = false;
  for (let d = start; d <= end; d = addDays(d, 1)) {
    const m = dailyGoalMinutes(goal, d);
    if (m != null) { sum += m; any = true; }
  }
  return any ? sum : null;
}

// Inclusive dates and epoch range of a report period in the user's zone.
export function reportPeriod(user, kind, { date, startDate, endDate, weekStartDay }, now) {
  const today = localDate(now, user.timezone);
  let range;
  if (kind === 'custom') range = { start: startDate ?? endDate ?? today, end: endDate ?? today };
  else range = periodRange(kind, date ?? today, weekStartDay);
  if (!range) return null;
  if (range.end < range.start) range = { start: range.end, end: range.start };
  return { ...range, from: dayStart(range.start, user.timezone), to: dayStart(addDays(range.end, 1), user.timezone) };
}
