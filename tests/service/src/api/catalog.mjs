// Categories, activities (tree, goals, lists by day, week and month), tags and tile positions.
import { addDays, dayStart, isDate, localDate, periodRange } from '../calendar.mjs';
import { badRequest, reply, fail, throwIfErrors } from '../http.mjs';
import { PALETTE, REQUIRED, TAG_NAME_MAX, isInt } from '../store.mjs';
import { dailyGoalMinutes, rangeGoalMinutes, secondsByActivity, splitSeconds } from '../metrics.mjs';

const GOAL_TYPES = ['minimum', 'maximum', 'exact'];
const PERIOD_TYPES = ['daily', 'workday', 'weekend', 'weekly', 'monthly', 'interval'];
const DAY_KEYS = ['sunday', 'monday', 'tuesday', 'wednesday', 'thursday', 'friday', 'saturday'];
const minutesOk = (v) => Number.isInteger(v) && v >= 0 && v <= 1440;

function checkGoal(goal) {
  if (goal === null) return { goal: null };
  if (typeof goal !== 'object' || Array.isArray(goal)) return { error: 'Expected a goal or null.' };
  if (!GOAL_TYPES.includes(goal.goalType)) return { error: 'goalType must be "minimum", "maximum" or "exact".' };
  if (!PERIOD_TYPES.includes(goal.periodType)) return { error: 'periodType is not a known period.' };
  const sched = goal.customSchedule ?? null;
  let target = goal.targetMinutes;
  if (sched) {
    if (sched.type === 'weekly' || sched.type === 'monthly') {
      const keys = sched.type === 'weekly' ? DAY_KEYS : [...Array.from({ length: 31 }, (_, i) => String(i + 1)), 'last'];
      const values = Object.entries(sched.schedule ?? {});
      if (!values.every(([k, v]) => keys.includes(k) && minutesOk(v))) return { error: 'The schedule holds an unknown day or a target outside 0 to 1440 minutes.' };
      target = values.reduce((s, [, v]) => s + v, 0);
    } else if (sched.type === 'interval') {
      if (!Number.isInteger(sched.every) || sched.every < 2 || sched.every > 30) return { error: 'An interval repeats every 2 to 30 days.' };
      if (!isDate(sched.from)) return { error: 'An interval needs a start date.' };
    } else return { error: 'Unknown schedule type.' };
  }
  if (!Number.isInteger(target) || target < 1 || (!sched && target > 1440)) return { error: 'targetMinutes must be between 1 and 1440.' };
  return { goal: { goalType: goal.goalType, targetMinutes: target, periodType: goal.periodType, customSchedule: sched, paused: Boolean(goal.paused) } };
}

export function catalogRoutes({ store, emit }) {
  const structureChanged = (user, what) => emit(user.id, { type: 'structure_changed', what });

  const serializeCategory = (c) => ({ id: c.id, name: c.name, color: c.color });

  function serializeActivity(user, a, tracked, extra) {
    return {
      id: a.id, name: a.name, icon: a.icon, icon_color: a.icon_color, use_own_color: a.use_own_color,
      parent_id: a.parent_id, order: a.order, trackable: a.trackable,
      assignments: a.assignments.map((x) => ({ category_id: x.category_id, category_name: store.db.categories.get(x.category_id)?.name ?? '', percentage: x.percentage })),
      goal: a.goal ? { ...a.goal } : null,
      todayTrackedTime: splitSeconds(tracked.get(a.id) ?? 0),
      ...(extra ? extra(a) : {}),
    };
  }

  // The arranged tree with the time tracked in [from, to). By default today, and then without the part
  // of an entry that still runs: todayTrackedTime leaves that to the client's live clock.
  function activityList(user, { from, to, extra } = {}) {
    const today = from === undefined;
    if (today) {
      const date = localDate(store.now(), user.timezone);
      from = dayStart(date, user.timezone);
      to = dayStart(addDays(date, 1), user.timezone);
    }
    const tracked = secondsByActivity(store, user, from, to, undefined, { endedOnly: today });
    return store.activitiesOf(user).map((a) => serializeActivity(user, a, tracked, extra));
  }
  const oneActivity = (user, a) => activityList(user).find((x) => x.id === a.id);

  function checkActivityPayload(user, body, current) {
    const errors = {};
    const out = {};
    const has = (k) => body[k] !== undefined;
    if (!current || has('name')) {
      const name = typeof body.name === 'string' ? body.name.trim() : '';
      if (!name) errors.name = REQUIRED;
      else if (name.length > 100) errors.name = 'Ensure this field has no more than 100 characters.';
      else out.name = name;
    }
    if (has('icon')) {
      if (body.icon !== null && (typeof body.icon !== 'string' || body.icon.length > 64)) errors.icon = 'Not a valid icon.';
      else out.icon = body.icon || null;
    }
    if (has('icon_color')) {
      if (body.icon_color !== null && typeof body.icon_color !== 'string') errors.icon_color = 'Not a valid colour.';
      else out.icon_color = body.icon_color || null;
    }
    if (has('use_own_color')) {
      if (typeof body.use_own_color !== 'boolean') errors.use_own_color = 'Must be a valid boolean.';
      else out.use_own_color = body.use_own_color;
    }
    if (has('trackable')) {
      if (typeof body.trackable !== 'boolean') errors.trackable = 'Must be a valid boolean.';
      else out.trackable = body.trackable;
    }
    if (has('parent_id')) {
      const p = body.parent_id;
      if (p === null) out.parent_id = null;
      else if (!isInt(p) || store.db.activities.get(p)?.user_id !== user.id || store.db.activities.get(p).deleted) errors.parent_id = 'Parent activity not found.';
      else if (current && store.subtreeIds(user, current.id).includes(p)) errors.parent_id = 'An activity cannot be placed under itself.';
      else out.parent_id = p;
    }
    if (has('assignments')) {
      const list = body.assignments;
      if (!Array.isArray(list)) errors.assignments = 'Expected a list.';
      else {
        const seen = new Set();
        let sum = 0;
        for (const x of list) {
          if (!x || store.db.categories.get(x.category_id)?.user_id !== user.id) { errors.assignments = 'Category not found.'; break; }
          if (seen.has(x.category_id)) { errors.assignments = 'A category is given twice.'; break; }
          if (!Number.isInteger(x.percentage) || x.percentage < 1 || x.percentage > 100) { errors.assignments = 'Each percentage is between 1 and 100.'; break; }
          seen.add(x.category_id);
          sum += x.percentage;
        }
        if (!errors.assignments && list.length && sum !== 100) errors.assignments = 'Category percentages must add up to 100.';
        if (!errors.assignments) out.assignments = list.map((x) => ({ category_id: x.category_id, percentage: x.percentage }));
      }
    }
    if (has('goal')) {
      const g = checkGoal(body.goal);
      if (g.error) errors.goal = g.error;
      else out.goal = g.goal;
    }
    throwIfErrors(errors);
    return out;
  }

  function byPeriod(kind, goalKey) {
    return ({ user, query }) => {
      const date = query.get('date') ?? localDate(store.now(), user.timezone);
      if (!isDate(date)) throw badRequest({ date: ['Date has wrong format. Use YYYY-MM-DD.'] });
      const ws = query.get('week_start_day');
      const weekStart = ws == null ? 1 : Number(ws);
      if (!Number.isInteger(weekStart) || weekStart < 0 || weekStart > 6) throw badRequest({ week_start_day: ['Use 0 (Sunday) to 6 (Saturday).'] });
      const range = periodRange(kind, date, weekStart);
      const from = dayStart(range.start, user.timezone);
      const to = dayStart(addDays(range.end, 1), user.timezone);
      const goal = (a) => (kind === 'day' ? dailyGoalMinutes(a.goal, date) : rangeGoalMinutes(a.goal, range.start, range.end, kind));
      return activityList(user, { from, to, extra: (a) => ({ [goalKey]: goal(a) }) });
    };
  }

  return [
    // ---- categories ----
    ['GET', 'categories/', ({ user }) => store.categoriesOf(user).map(serializeCategory)],
    ['POST', 'categories/', ({ user, body }) => {
      const name = typeof body?.name === 'string' ? body.name.trim() : '';
      const errors = {};
      if (!name) errors.name = REQUIRED;
      else if (name.length > 50) errors.name = 'Ensure this field has no more than 50 characters.';
      else if (store.categoriesOf(user).some((c) => c.name.toLowerCase() === name.toLowerCase())) errors.name = 'A category with this name already exists.';
      if (body?.color != null && typeof body.color !== 'string') errors.color = 'Not a valid colour.';
      throwIfErrors(errors);
      const id = store.nextId('category');
      const c = { id, user_id: user.id, name, color: body.color || PALETTE[id % 30], order: store.categoriesOf(user).length };
      store.db.categories.set(id, c);
      structureChanged(user, 'categories');
      return reply(201, serializeCategory(c));
    }],
    ['POST', 'categories/reorder/', ({ user, body }) => {
      const errors = {};
      if (!isInt(body?.category_id)) errors.category_id = REQUIRED;
      if (!isInt(body?.new_order) || body.new_order < 0) errors.new_order = 'A position from 0 is required.';
      throwIfErrors(errors);
      const c = store.ownCategory(user, body.category_id);
      const list = store.categoriesOf(user).filter((x) => x.id !== c.id);
      list.splice(Math.min(body.new_order, list.length), 0, c);
      store.renumber(list);
      structureChanged(user, 'categories');
      return { categories: list.map(serializeCategory), rebalanced: false };
    }],
    ['PATCH', 'categories/:id/', ({ user, params, body }) => {
      const c = store.ownCategory(user, params.id);
      const errors = {};
      if (body?.name !== undefined) {
        const name = typeof body.name === 'string' ? body.name.trim() : '';
        if (!name) errors.name = 'This field may not be blank.';
        else if (store.categoriesOf(user).some((x) => x.id !== c.id && x.name.toLowerCase() === name.toLowerCase())) errors.name = 'A category with this name already exists.';
      }
      if (body?.color != null && typeof body.color !== 'string') errors.color = 'Not a valid colour.';
      throwIfErrors(errors);
      if (body?.name !== undefined) c.name = body.name.trim();
      if (body?.color !== undefined) c.color = body.color || PALETTE[c.id % 30];
      structureChanged(user, 'categories');
      return serializeCategory(c);
    }],
    // A category that activities still carry is refused unless the caller forces it.
    ['DELETE', 'categories/:id/', ({ user, params, query }) => {
      const c = store.ownCategory(user, params.id);
      const carriers = store.activitiesOf(user).filter((a) => a.assignments.some((x) => x.category_id === c.id));
      if (carriers.length && query.get('force') !== 'true') {
        const n = carriers.length;
        throw fail(409, { detail: `${c.name} is still used by ${n} ${n === 1 ? 'activity' : 'activities'}. Take it off them first.`, activity_count: n });
      }
      store.db.categories.delete(c.id);
      for (const a of store.db.activities.values()) if (a.user_id === user.id) a.assignments = a.assignments.filter((x) => x.category_id !== c.id);
      store.renumber(store.categoriesOf(user));
      structureChanged(user, 'categories');
      structureChanged(user, 'activities');
      return reply(204);
    }],

    // ---- activities ----
    ['GET', 'activities/', ({ user }) => activityList(user)],
    ['GET', 'activities/by-date/', byPeriod('day', 'dailyGoalMinutes')],
    ['GET', 'activities/by-week/', byPeriod('week', 'weeklyGoalMinutes')],
    ['GET', 'activities/by-month/', byPeriod('month', 'monthlyGoalMinutes')],
    ['POST', 'activities/', ({ user, body }) => {
      const p = checkActivityPayload(user, body ?? {}, null);
      const id = store.nextId('activity');
      const parent = p.parent_id ?? null;
      const a = {
        id, user_id: user.id, name: p.name, icon: p.icon ?? null, icon_color: p.icon_color ?? null, use_own_color: p.use_own_color ?? false,
        parent_id: parent, order: store.childrenOf(user, parent).length, trackable: p.trackable ?? true,
        assignments: p.assignments ?? [], goal: p.goal ?? null, deleted: false,
      };
      store.db.activities.set(id, a);
      structureChanged(user, 'activities');
      return reply(201, oneActivity(user, a));
    }],
    ['POST', 'activities/reorder/', ({ user, body }) => {
      const errors = {};
      if (!isInt(body?.activity_id)) errors.activity_id = REQUIRED;
      if (!isInt(body?.new_order) || body.new_order < 0) errors.new_order = 'A position from 0 is required.';
      if (body?.new_parent_id !== null && body?.new_parent_id !== undefined && !isInt(body.new_parent_id)) errors.new_parent_id = 'A valid integer or null is required.';
      throwIfErrors(errors);
      const a = store.ownActivity(user, body.activity_id);
      const parent = body.new_parent_id ?? null;
      if (parent !== null) {
        store.ownActivity(user, parent);
        if (store.subtreeIds(user, a.id).includes(parent)) throw badRequest({ new_parent_id: ['An activity cannot be placed under itself.'] });
      }
      const oldSiblings = store.childrenOf(user, a.parent_id).filter((x) => x.id !== a.id);
      store.renumber(oldSiblings);
      const siblings = store.childrenOf(user, parent).filter((x) => x.id !== a.id);
      siblings.splice(Math.min(body.new_order, siblings.length), 0, a);
      a.parent_id = parent;
      store.renumber(siblings);
      structureChanged(user, 'activities');
      return { activities: activityList(user), rebalanced: false };
    }],
    ['PATCH', 'activities/:id/', ({ user, params, body }) => {
      const a = store.ownActivity(user, params.id);
      const p = checkActivityPayload(user, body ?? {}, a);
      if (p.parent_id !== undefined && p.parent_id !== a.parent_id) {
        store.renumber(store.childrenOf(user, a.parent_id).filter((x) => x.id !== a.id));
        a.order = store.childrenOf(user, p.parent_id).length;
      }
      if (p.trackable === false && store.runningOf(user).some((e) => e.activity_id === a.id)) {
        throw badRequest({ trackable: ['Stop this activity before making it a group.'] });
      }
      Object.assign(a, p);
      structureChanged(user, 'activities');
      return oneActivity(user, a);
    }],
    ['DELETE', 'activities/:id/', ({ user, params, query }) => {
      const a = store.ownActivity(user, params.id);
      const ids = store.subtreeIds(user, a.id);
      if (ids.length > 1 && query.get('cascade') !== 'true') throw badRequest({ detail: 'This activity holds other activities.' });
      const keep = query.get('keep_entries') === 'true';
      const force = query.get('force') === 'true';
      const entries = store.entriesOf(user).filter((e) => ids.includes(e.activity_id));
      if (entries.length && !keep && !force) {
        const now = store.now();
        const trackedSeconds = Math.round(entries.reduce((s, e) => s + ((e.end ?? now) - e.start), 0) / 1000);
        throw fail(409, { detail: 'This activity has tracked time.', time_entry_count: entries.length, tracked_seconds: trackedSeconds });
      }
      for (const e of entries) {
        if (force) {
          store.db.entries.delete(e.id);
          emit(user.id, { type: 'entry_deleted', entry_id: e.id });
        } else if (e.end == null) {
          const r = store.closeEntry(e);
          emit(user.id, r.discarded ? { type: 'entry_deleted', entry_id: e.id } : { type: 'tracking_stopped', entry: store.serializeEntry(e) });
        }
      }
      for (const id of ids) {
        if (keep) store.db.activities.get(id).deleted = true;
        else store.db.activities.delete(id);
      }
      const tiles = store.db.tilePositions.get(user.id);
      if (tiles) store.db.tilePositions.set(user.id, tiles.filter((t) => !ids.includes(t.activityId)));
      store.renumber(store.childrenOf(user, a.parent_id));
      structureChanged(user, 'activities');
      return reply(204);
    }],

    // ---- tags ----
    ['GET', 'tags/', ({ user }) => store.tagsOf(user).map((t) => ({ id: t.id, name: t.name, color: t.color }))],
    ['POST', 'tags/', ({ user, body }) => {
      const name = checkTagName(store, user, body?.name, null);
      if (body?.color != null && typeof body.color !== 'string') throw badRequest({ color: ['Not a valid colour.'] });
      const id = store.nextId('tag');
      const t = { id, user_id: user.id, name, color: body.color || PALETTE[id % 30] };
      store.db.tags.set(id, t);
      return reply(201, { id, name, color: t.color });
    }],
    ['GET', 'tags/:id/', ({ user, params }) => {
      const t = store.ownTag(user, params.id);
      const carrying = store.entriesOf(user).filter((e) => e.tags.includes(t.id));
      return { tag_id: t.id, name: t.name, color: t.color, entry_count: carrying.length, would_join_entries: wouldJoin(store, user, t.id) };
    }],
    ['PATCH', 'tags/:id/', ({ user, params, body }) => {
      const t = store.ownTag(user, params.id);
      if (body?.name !== undefined) t.name = checkTagName(store, user, body.name, t.id);
      if (body?.color !== undefined) t.color = body.color || PALETTE[t.id % 30];
      return { id: t.id, name: t.name, color: t.color };
    }],
    ['DELETE', 'tags/:id/', ({ user, params }) => {
      const t = store.ownTag(user, params.id);
      store.db.tags.delete(t.id);
      const changed = store.entriesOf(user).filter((e) => e.tags.includes(t.id));
      const merged = [];
      for (const e of changed) {
        if (!store.db.entries.has(e.id)) continue;
        e.tags = e.tags.filter((x) => x !== t.id);
        store.touch(e);
        merged.push(...store.mergeAround(e));
      }
      const survivors = changed.filter((e) => store.db.entries.has(e.id));
      if (survivors.length) emit(user.id, { type: 'entries_updated', entries: store.serializeEntries(survivors) });
      return { deleted: true, entries_changed: changed.length, merged_entry_ids: merged };
    }],

    // ---- tile positions ----
    ['GET', 'tile-positions/', ({ user }) => store.db.tilePositions.get(user.id) ?? []],
    ['POST', 'tile-positions/save/', ({ user, body }) => {
      const list = body?.positions;
      if (!Array.isArray(list)) throw badRequest({ positions: [REQUIRED] });
      const byActivity = new Map();
      for (const p of list) {
        if (!p || !isInt(p.activityId) || !isInt(p.col) || p.col < 0 || p.col > 11 || !isInt(p.row) || p.row < 0) {
          throw badRequest({ positions: ['Each position needs activityId, col 0 to 11 and row from 0.'] });
        }
        if (store.db.activities.get(p.activityId)?.user_id !== user.id) throw badRequest({ positions: [`Activity ${p.activityId} not found.`] });
        byActivity.set(p.activityId, { activityId: p.activityId, col: p.col, row: p.row });
      }
      const saved = [...byActivity.values()];
      store.db.tilePositions.set(user.id, saved);
      return saved;
    }],
  ];
}

function checkTagName(store, user, raw, selfId) {
  const name = typeof raw === 'string' ? raw.trim() : '';
  let error = null;
  if (!name) error = REQUIRED;
  else if (name.length > TAG_NAME_MAX) error = `Ensure this field has no more than ${TAG_NAME_MAX} characters.`;
  else if (store.tagsOf(user).some((t) => t.id !== selfId && t.name.toLowerCase() === name.toLowerCase())) error = 'A tag with this name already exists.';
  if (error) throw badRequest({ name: [error] });
  return name;
}

// Pairs of touching entries of one activity that differ only by this tag.
function wouldJoin(store, user, tagId) {
  const entries = store.entriesOf(user);
  const strip = (e) => [...e.tags.filter((x) => x !== tagId)].sort().join();
  let n = 0;
  for (const a of entries) {
    if (a.end == null) continue;
    const b = entries.find((o) => o.id !== a.id && o.activity_id === a.activity_id && o.start === a.end);
    if (b && a.note === b.note && strip(a) === strip(b) && (a.tags.includes(tagId) || b.tags.includes(tagId))) n++;
  }
  return n;
}
