// Statistics, statistics history and the two export files.
import { addDays, addMonths, dayStart, endOfMonth, isDate, localDate, startOfMonth, startOfWeek } from '../calendar.mjs';
import { badRequest, reply } from '../http.mjs';
import { PALETTE, iso } from '../store.mjs';
import { coverage, entriesInRange, rangeGoalMinutes, dailyGoalMinutes, reportPeriod, secondsByActivity } from '../metrics.mjs';

const PERIODS = ['day', 'week', 'month', 'quarter', 'year', 'custom'];
const GRAINS = ['day', 'week', 'month'];
const round1 = (x) => Math.round(x * 10) / 10;

function readCommon(user, query) {
  const errors = {};
  const ws = query.get('week_start_day');
  const weekStartDay = ws == null ? 1 : Number(ws);
  if (!Number.isInteger(weekStartDay) || weekStartDay < 0 || weekStartDay > 6) errors.week_start_day = ['Use 0 (Sunday) to 6 (Saturday).'];
  const tagIds = query.getAll('tag').map(Number);
  if (tagIds.some((t) => !Number.isInteger(t))) errors.tag = ['Tag ids are integers.'];
  for (const k of ['date', 'start_date', 'end_date']) if (query.get(k) != null && !isDate(query.get(k))) errors[k] = ['Date has wrong format. Use YYYY-MM-DD.'];
  return { errors, weekStartDay, tagFilter: tagIds.length ? { ids: tagIds, match: query.get('tag_match') === 'all' ? 'all' : 'any' } : null };
}

export function reportRoutes({ store }) {
  function activityColours(a) {
    const colours = a.assignments.map((x) => store.db.categories.get(x.category_id)?.color).filter(Boolean);
    const color = (a.use_own_color && a.icon_color) || colours[0] || a.icon_color || PALETTE[a.id % 30];
    return { color, gradient_colors: !a.use_own_color && colours.length > 1 ? colours : null };
  }

  // Seconds per category; the share of an activity not given to any category goes to null.
  function secondsByCategory(user, perActivity) {
    const out = new Map();
    const add = (id, s) => out.set(id, (out.get(id) ?? 0) + s);
    for (const [activityId, seconds] of perActivity) {
      const a = store.db.activities.get(activityId);
      let given = 0;
      for (const x of a?.assignments ?? []) {
        if (!store.db.categories.has(x.category_id)) continue;
        add(x.category_id, (seconds * x.percentage) / 100);
        given += x.percentage;
      }
      if (given < 100) add(null, (seconds * (100 - given)) / 100);
    }
    return out;
  }

  function statistics({ user, query }) {
    const { errors, weekStartDay, tagFilter } = readCommon(user, query);
    const groupBy = query.get('group_by') ?? 'activity';
    const kind = query.get('period_type') ?? 'day';
    if (!['activity', 'category'].includes(groupBy)) errors.group_by = ['"activity" or "category" is required.'];
    if (!PERIODS.includes(kind)) errors.period_type = [`One of ${PERIODS.join(', ')}.`];
    if (Object.keys(errors).length) throw badRequest(errors);
    const p = reportPeriod(user, kind, { date: query.get('date'), startDate: query.get('start_date'), endDate: query.get('end_date'), weekStartDay }, store.now());
    const entries = entriesInRange(store, user, p.from, p.to, tagFilter);
    const perActivity = secondsByActivity(store, user, p.from, p.to, tagFilter);
    const { coveredMs, parallelMs } = coverage(store, entries, p.from, p.to);
    const summed = [...perActivity.values()].reduce((s, x) => s + x, 0);
    let items;
    if (groupBy === 'activity') {
      items = [...perActivity].map(([id, seconds]) => {
        const a = store.db.activities.get(id);
        return {
          id, name: a?.name ?? 'Deleted activity', ...(a ? activityColours(a) : { color: PALETTE[id % 30], gradient_colors: null }),
          minutes: Math.round(seconds / 60), percentage: summed ? round1((seconds / summed) * 100) : 0,
          icon: a?.icon ?? null, icon_color: a?.icon_color ?? null,
        };
      });
    } else {
      const perCategory = secondsByCategory(user, perActivity);
      const base = query.get('percentage_base') === 'all_time' ? summed : [...perCategory].filter(([id]) => id !== null).reduce((s, [, x]) => s + x, 0);
      items = [...perCategory].map(([id, seconds]) => {
        const c = id == null ? null : store.db.categories.get(id);
        return {
          id, name: c?.name ?? 'Uncategorised', color: c?.color ?? '#9ca3af', gradient_colors: null, minutes: Math.round(seconds / 60),
          percentage: base ? round1((seconds / base) * 100) : 0, icon: null, icon_color: null,
        };
      });
    }
    items = items.filter((x) => x.minutes > 0).sort((a, b) => b.minutes - a.minutes);
    return {
      items,
      total_minutes: Math.round(coveredMs / 60_000),
      summed_minutes: Math.round(summed / 60),
      parallel_minutes: Math.round(parallelMs / 60_000),
      period: { start: p.start, end: p.end },
    };
  }

  function history({ user, query }) {
    const { errors, weekStartDay, tagFilter } = readCommon(user, query);
    const itemType = query.get('item_type') ?? 'total';
    const grain = query.get('period_type') ?? 'day';
    const count = query.get('count') == null ? 7 : Number(query.get('count'));
    const offset = query.get('offset') == null ? 0 : Number(query.get('offset'));
    if (!['total', 'activity', 'category'].includes(itemType)) errors.item_type = ['"total", "activity" or "category" is required.'];
    if (!GRAINS.includes(grain)) errors.period_type = ['"day", "week" or "month" is required.'];
    if (!Number.isInteger(count) || count < 1 || count > 400) errors.count = ['Between 1 and 400.'];
    if (!Number.isInteger(offset) || offset < 0) errors.offset = ['From 0.'];
    let item = null;
    if (itemType !== 'total') {
      const id = Number(query.get('item_id'));
      if (!Number.isInteger(id)) errors.item_id = ['This field is required.'];
      else item = itemType === 'activity' ? store.ownActivity(user, id) : store.ownCategory(user, id);
    }
    if (Object.keys(errors).length) throw badRequest(errors);
    const ids = itemType === 'activity' ? store.subtreeIds(user, item.id) : null;
    const today = localDate(store.now(), user.timezone);
    const step = (date, n) => (grain === 'day' ? addDays(date, n) : grain === 'week' ? addDays(date, 7 * n) : addMonths(date, n));
    const startOf = (date) => (grain === 'day' ? date : grain === 'week' ? startOfWeek(date, weekStartDay) : startOfMonth(date));
    const last = step(startOf(today), -offset);
    const points = [];
    for (let i = count - 1; i >= 0; i--) {
      const start = startOf(step(last, -i));
      const end = grain === 'day' ? start : grain === 'week' ? addDays(start, 6) : endOfMonth(start);
      const from = dayStart(start, user.timezone);
      const to = dayStart(addDays(end, 1), user.timezone);
      const per = secondsByActivity(store, user, from, to, tagFilter);
      let seconds = 0;
      if (itemType === 'total') seconds = [...per.values()].reduce((s, x) => s + x, 0);
      else if (itemType === 'activity') for (const id of ids) seconds += per.get(id) ?? 0;
      else seconds = secondsByCategory(user, per).get(item.id) ?? 0;
      const goal = itemType === 'activity' ? (grain === 'day' ? dailyGoalMinutes(item.goal, start) : rangeGoalMinutes(item.goal, start, end, grain)) : null;
      points.push({ period_label: label(grain, start), start_date: start, end_date: end, minutes: Math.round(seconds / 60), goal_minutes: goal });
    }
    let described;
    if (itemType === 'total') described = { name: 'Total', icon: null, icon_color: null, color: '#3b82f6', gradient_colors: null };
    else if (itemType === 'activity') described = { name: item.name, icon: item.icon, icon_color: item.icon_color, ...activityColours(item) };
    else described = { name: item.name, icon: null, icon_color: null, color: item.color, gradient_colors: null };
    return { data_points: points, goal_type: itemType === 'activity' && item.goal && !item.goal.paused ? item.goal.goalType : null, item: described };
  }

  function entriesCsv({ user, query }) {
    const { errors, weekStartDay } = readCommon(user, query);
    const kind = query.get('period_type') ?? 'day';
    if (!PERIODS.includes(kind)) errors.period_type = [`One of ${PERIODS.join(', ')}.`];
    if (Object.keys(errors).length) throw badRequest(errors);
    const sep = query.get('separator') === 'semicolon' ? ';' : ',';
    const p = reportPeriod(user, kind, { date: query.get('date'), startDate: query.get('start_date'), endDate: query.get('end_date'), weekStartDay }, store.now());
    const now = store.now();
    const cell = (v) => {
      const s = String(v ?? '');
      return s.includes(sep) || /["\n\r]/.test(s) ? `"${s.replace(/"/g, '""')}"` : s;
    };
    const rows = [['Date', 'Start', 'End', 'Duration (minutes)', 'Activity', 'Categories', 'Note', 'Tags']];
    for (const e of entriesInRange(store, user, p.from, p.to).sort((a, b) => a.start - b.start)) {
      const s = store.serializeEntry(e);
      const a = store.db.activities.get(e.activity_id);
      rows.push([
        localDate(e.start, user.timezone), s.start_time, s.end_time ?? '', Math.round(((e.end ?? now) - e.start) / 60_000), s.activity_name,
        (a?.assignments ?? []).map((x) => `${store.db.categories.get(x.category_id)?.name ?? ''} ${x.percentage}%`).join(' / '),
        e.note, s.tags.map((t) => t.name).join(' '),
      ]);
    }
    const text = `${rows.map((r) => r.map(cell).join(sep)).join('\r\n')}\r\n`;
    return reply(200, text, {
      'Content-Type': 'text/csv; charset=utf-8',
      'Content-Disposition': `attachment; filename="quenlo-entries-${p.start}-to-${p.end}.csv"`,
    });
  }

  function accountJson({ user }) {
    const data = {
      exported_at: iso(store.now()),
      user: store.profile(user),
      categories: store.categoriesOf(user).map((c) => ({ id: c.id, name: c.name, color: c.color })),
      activities: store.activitiesOf(user).map((a) => ({ id: a.id, name: a.name, icon: a.icon, icon_color: a.icon_color, parent_id: a.parent_id, order: a.order, trackable: a.trackable, assignments: a.assignments, goal: a.goal })),
      tags: store.tagsOf(user).map((t) => ({ id: t.id, name: t.name, color: t.color })),
      time_entries: store.serializeEntries(store.entriesOf(user).sort((a, b) => a.start - b.start)),
    };
    return reply(200, `${JSON.stringify(data, null, 2)}\n`, {
      'Content-Type': 'application/json',
      'Content-Disposition': `attachment; filename="quenlo-account-${localDate(store.now(), user.timezone)}.json"`,
    });
  }

  return [
    ['GET', 'statistics/', statistics],
    ['GET', 'statistics/history/', history],
    ['GET', 'export/entries.csv', entriesCsv],
    ['GET', 'export/account.json', accountJson],
  ];
}

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
function label(grain, start) {
  const [y, m, d] = start.split('-').map(Number);
  if (grain === 'month') return `${MONTHS[m - 1]} ${y}`;
  return `${MONTHS[m - 1]} ${d}`;
}

