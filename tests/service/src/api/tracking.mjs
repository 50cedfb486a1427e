// Start, stop, switch, running entries, day lists, suggestions, entry edits and the offline upload.
import { addDays, dayStart, isDate, localDate } from '../calendar.mjs';
import { badRequest, reply, notFound, throwIfErrors } from '../http.mjs';
import { MIN_ENTRY_MS, PARALLEL_LIMIT, REQUIRED, TIME_ERROR, iso, isInt, parseTime } from '../store.mjs';

const FUTURE_SLACK_MS = 5000;
const SUGGESTION_LIMIT = 10;

export function trackingRoutes({ store, emit }) {
  const ser = (e, extra) => store.serializeEntry(e, extra);
  const limitError = () => badRequest({ detail: `You can track up to ${PARALLEL_LIMIT} activities at once.` });

  // Stops running entries and announces each: a stop, or a deletion for one too short to keep.
  function stopAll(user, entries, at) {
    const stopped = [];
    for (const e of entries) {
      const r = store.closeEntry(e, at);
      if (r.discarded) emit(user.id, { type: 'entry_deleted', entry_id: e.id });
      else {
        emit(user.id, { type: 'tracking_stopped', entry: ser(e) });
        stopped.push(e);
      }
    }
    return stopped;
  }

  function readTime(body, key, errors, { required = true } = {}) {
    const v = body?.[key];
    if (v === undefined || v === null) {
      if (required) errors[key] = REQUIRED;
      return undefined;
    }
    const t = parseTime(v);
    if (t == null) errors[key] = TIME_ERROR;
    return t ?? undefined;
  }

  // Times a little ahead of the clock are pulled back to now; further ahead they are refused.
  function notFuture(t, key, errors) {
    const now = store.now();
    if (t === undefined) return t;
    if (t > now + FUTURE_SLACK_MS) { errors[key] = 'This time lies in the future.'; return t; }
    return Math.min(t, now);
  }

  // Other entries of the user overlapping [start, end) (running ones up to now).
  function overlapping(user, start, end, exceptIds = []) {
    const now = store.now();
    return store.entriesOf(user).filter((o) => !exceptIds.includes(o.id) && o.start < (end ?? now) && (o.end ?? now) > start);
  }

  function checkOverlap(user, start, end, exceptIds) {
    const clash = overlapping(user, start, end, exceptIds);
    const limit = store.parallel(user) ? PARALLEL_LIMIT - 1 : 0;
    if (clash.length > limit) {
      throw badRequest({
        detail: store.parallel(user) ? `You can track up to ${PARALLEL_LIMIT} activities at once.` : 'This stretch overlaps time that is already recorded.',
        conflicts: clash.map((o) => ({ entry_id: o.id, activity_id: o.activity_id, activity_name: ser(o).activity_name })),
      });
    }
  }

  const dayOf = (user, query) => {
    const date = query.get('date') ?? localDate(store.now(), user.timezone);
    if (!isDate(date)) throw badRequest({ date: ['Date has wrong format. Use YYYY-MM-DD.'] });
    return { date, from: dayStart(date, user.timezone), to: dayStart(addDays(date, 1), user.timezone) };
  };

  function changeAnswer(entry, merged, removed = [], adjacent = []) {
    return { entry: ser(entry), merged_entry_ids: merged, removed_entry_ids: removed, adjacent_entries: adjacent.map((e) => ser(e)) };
  }

  // ---- suggestions ----
  function rankIds(counts) {
    return [...counts.entries()].sort((a, b) => b[1].n - a[1].n || b[1].last - a[1].last).map(([id]) => id).slice(0, SUGGESTION_LIMIT);
  }
  const liveActivity = (user, id) => {
    const a = store.db.activities.get(id);
    return a && a.user_id === user.id && !a.deleted && a.trackable;
  };
  function bump(counts, id, at) {
    const c = counts.get(id) ?? { n: 0, last: 0 };
    c.n++;
    c.last = Math.max(c.last, at);
    counts.set(id, c);
  }

  return [
    ['POST', 'time-tracking/start/', ({ user, body }) => {
      const a = store.trackableActivity(user, body?.activity_id);
      const running = store.runningOf(user);
      const same = running.find((e) => e.activity_id === a.id);
      if (same) return ser(same);
      if (store.parallel(user)) {
        if (running.length >= PARALLEL_LIMIT) throw limitError();
      } else stopAll(user, running);
      const e = store.openEntry(user, a);
      emit(user.id, { type: 'tracking_started', entry: ser(e), merged_entry_ids: [] });
      return reply(201, ser(e));
    }],

    ['POST', 'time-tracking/stop/', ({ user, body }) => {
      let target;
      if (body?.activity_id !== undefined && body?.activity_id !== null) {
        if (!isInt(body.activity_id)) throw badRequest({ activity_id: ['A valid integer is required.'] });
        target = store.runningOf(user).find((e) => e.activity_id === body.activity_id);
      } else target = store.currentOf(user);
      if (!target) throw notFound('No active time entry.');
      const r = store.closeEntry(target);
      if (r.discarded) {
        emit(user.id, { type: 'entry_deleted', entry_id: target.id });
        return { detail: 'The entry was too short to keep and was discarded.', entry: null };
      }
      emit(user.id, { type: 'tracking_stopped', entry: ser(target) });
      return { detail: 'Tracking stopped.', entry: ser(target) };
    }],

    ['POST', 'time-tracking/switch/', ({ user, body }) => {
      const a = store.trackableActivity(user, body?.activity_id);
      const from = body?.from_activity_id;
      if (from !== undefined && from !== null && !isInt(from)) throw badRequest({ from_activity_id: ['A valid integer is required.'] });
      const running = store.runningOf(user);
      // With an activity to leave (and parallel tracking on) only that one stops; otherwise everything else.
      const onlyFrom = from != null && store.parallel(user);
      const leaving = running.filter((e) => e.activity_id !== a.id && (!onlyFrom || e.activity_id === from));
      let target = running.find((e) => e.activity_id === a.id);
      let old = null;
      if (!target && leaving.length === 1 && store.now() - leaving[0].start < MIN_ENTRY_MS) {
        // The stretch left is too short to keep: it becomes the new activity in place.
        target = leaving[0];
        target.activity_id = a.id;
        target.snapshot = { name: a.name, icon: a.icon, icon_color: a.icon_color };
        store.touch(target);
      } else {
        const remaining = running.length - leaving.length + (target ? 0 : 1);
        if (remaining > PARALLEL_LIMIT) throw limitError();
        const at = store.now();
        const [first, ...rest] = leaving;
        if (first) {
          const r = store.closeEntry(first, at);
          if (r.discarded) emit(user.id, { type: 'entry_deleted', entry_id: first.id });
          else old = first;
        }
        stopAll(user, rest, at);
        if (!target) target = store.openEntry(user, a, at);
      }
      const answer = { old_entry: ser(old), new_entry: ser(target) };
      emit(user.id, { type: 'tracking_switched', ...answer });
      return answer;
    }],

    ['GET', 'time-tracking/current/', ({ user }) => reply(200, ser(store.currentOf(user)))],
    ['GET', 'time-tracking/running/', ({ user }) => store.serializeEntries(store.runningOf(user))],

    ['GET', 'time-tracking/entries/by-date/', ({ user, query }) => {
      const { from, to } = dayOf(user, query);
      return store.entriesOf(user)
        .filter((e) => e.start < to && (e.end ?? store.now()) > from)
        .sort((a, b) => a.start - b.start || a.id - b.id)
        .map((e) => {
          const s = ser(e);
          s.full_start_time = s.start_time;
          s.full_end_time = s.end_time;
          if (e.start < from) s.start_time = iso(from);
          if (e.end != null && e.end > to) s.end_time = iso(to);
          return s;
        });
    }],

    ['GET', 'time-tracking/recent-activities/', ({ user }) => {
      const ids = [];
      for (const e of store.entriesOf(user).sort((a, b) => b.start - a.start)) {
        if (!ids.includes(e.activity_id) && liveActivity(user, e.activity_id)) ids.push(e.activity_id);
        if (ids.length >= SUGGESTION_LIMIT) break;
      }
      return ids;
    }],

    ['GET', 'time-tracking/next-activities/', ({ user, query }) => {
      const after = Number(query.get('after'));
      if (!query.get('after') || !Number.isInteger(after)) throw badRequest({ after: ['An activity id is required.'] });
      const entries = store.entriesOf(user).sort((a, b) => a.start - b.start);
      const counts = new Map();
      for (const e of entries) {
        if (e.activity_id !== after || e.end == null) continue;
        const next = entries.find((o) => o.activity_id !== after && o.start >= e.end - 60_000 && o.start <= e.end + 15 * 60_000);
        if (next && liveActivity(user, next.activity_id)) bump(counts, next.activity_id, next.start);
      }
      return rankIds(counts);
    }],

    ['GET', 'time-tracking/around-now/', ({ user }) => {
      const now = store.now();
      const tz = user.timezone;
      const today = localDate(now, tz);
      const nowOfDay = now - dayStart(today, tz);
      const counts = new Map();
      for (const e of store.entriesOf(user)) {
        const date = localDate(e.start, tz);
        if (date === today || !liveActivity(user, e.activity_id)) continue;
        const s = e.start - dayStart(date, tz);
        const t = s + ((e.end ?? now) - e.start);
        if (s <= nowOfDay + 3_600_000 && t >= nowOfDay - 3_600_000) bump(counts, e.activity_id, e.start);
      }
      return rankIds(counts);
    }],

    ['DELETE', 'time-tracking/entries/:id/', ({ user, params }) => {
      const e = store.ownEntry(user, params.id);
      store.db.entries.delete(e.id);
      emit(user.id, { type: 'entry_deleted', entry_id: e.id });
      return reply(204);
    }],

    ['POST', 'time-tracking/create-entry/', ({ user, body }) => {
      const errors = {};
      const a = store.trackableActivity(user, body?.activity_id);
      let start = readTime(body, 'start_time', errors);
      let end = readTime(body, 'end_time', errors);
      start = notFuture(start, 'start_time', errors);
      end = notFuture(end, 'end_time', errors);
      const note = store.checkNote(body?.note, errors);
      const tags = store.checkTags(user, body?.tags, errors);
      throwIfErrors(errors);
      if (end - start < MIN_ENTRY_MS) throw badRequest({ end_time: ['The end must lie at least one second after the start.'] });
      checkOverlap(user, start, end, []);
      const e = store.openEntry(user, a, start);
      e.end = end;
      e.note = note ?? '';
      e.note_kept_with_activity = false;
      e.tags = tags ?? [];
      e.tags_kept_with_activity = false;
      const merged = store.mergeAround(e);
      const answer = { entry: ser(e), merged_entry_ids: merged };
      emit(user.id, { type: 'entry_created', ...answer });
      return reply(201, answer);
    }],

    ['POST', 'time-tracking/update-entry/', ({ user, body }) => {
      const errors = {};
      if (!isInt(body?.entry_id)) throw badRequest({ entry_id: [REQUIRED] });
      const e = store.ownEntry(user, body.entry_id);
      const a = store.trackableActivity(user, body?.activity_id);
      let start = notFuture(readTime(body, 'start_time', errors), 'start_time', errors);
      let end = e.end;
      if (body?.end_time !== undefined && body.end_time !== null) {
        if (e.end == null) errors.end_time = 'A running entry cannot be given an end here; stop it instead.';
        else end = notFuture(readTime(body, 'end_time', errors), 'end_time', errors);
      }
      const note = store.checkNote(body?.note, errors);
      const tags = store.checkTags(user, body?.tags, errors);
      for (const k of ['note_kept_with_activity', 'tags_kept_with_activity']) {
        if (body?.[k] !== undefined && typeof body[k] !== 'boolean') errors[k] = 'Must be a valid boolean.';
      }
      const startIds = body?.move_adjacent_start_ids ?? [];
      const endIds = body?.move_adjacent_end_ids ?? [];
      if (!Array.isArray(startIds) || !startIds.every(isInt)) errors.move_adjacent_start_ids = 'Expected a list of entry ids.';
      if (!Array.isArray(endIds) || !endIds.every(isInt)) errors.move_adjacent_end_ids = 'Expected a list of entry ids.';
      throwIfErrors(errors);
      if (end != null && end - start < MIN_ENTRY_MS) throw badRequest({ end_time: ['The end must lie at least one second after the start.'] });
      // Neighbours whose start follows this entry's new end, or whose end follows its new start.
      const moves = [
        ...(end != null ? startIds.map((id) => [store.ownEntry(user, id), 'start', end]) : []),
        ...endIds.map((id) => [store.ownEntry(user, id), 'end', start]),
      ].filter(([o]) => o.id !== e.id);
      checkOverlap(user, start, end, [e.id, ...moves.map(([o]) => o.id)]);
      const adjacent = [];
      const removed = [];
      for (const [o, edge, t] of moves) {
        if (edge === 'start') o.start = t;
        else o.end = t;
        store.touch(o);
        if ((o.end ?? store.now()) - o.start < MIN_ENTRY_MS) {
          store.db.entries.delete(o.id);
          removed.push(o.id);
        } else adjacent.push(o);
      }
      if (e.activity_id !== a.id) e.snapshot = { name: a.name, icon: a.icon, icon_color: a.icon_color };
      Object.assign(e, { activity_id: a.id, start, end });
      if (note !== undefined) e.note = note;
      if (tags !== undefined) e.tags = tags;
      if (body?.note_kept_with_activity !== undefined) e.note_kept_with_activity = body.note_kept_with_activity && Boolean(e.note);
      if (body?.tags_kept_with_activity !== undefined) e.tags_kept_with_activity = body.tags_kept_with_activity && e.tags.length > 0;
      store.touch(e);
      const merged = store.mergeAround(e);
      const answer = changeAnswer(e, merged, removed, adjacent.filter((o) => store.db.entries.has(o.id)));
      emit(user.id, { type: 'entry_updated', ...answer });
      return answer;
    }],

    // One boundary of an entry; the entry that touches it moves with it (a shared boundary).
    ['POST', 'time-tracking/adjust-boundary/', ({ user, body }) => {
      const errors = {};
      if (!isInt(body?.entry_id)) errors.entry_id = REQUIRED;
      if (!['start', 'end'].includes(body?.boundary)) errors.boundary = '"start" or "end" is required.';
      if (body?.selected_date !== undefined && !isDate(body.selected_date)) errors.selected_date = 'Date has wrong format. Use YYYY-MM-DD.';
      const t = notFuture(readTime(body, 'new_time', errors), 'new_time', errors);
      throwIfErrors(errors);
      const e = store.ownEntry(user, body.entry_id);
      const others = store.entriesOf(user).filter((o) => o.id !== e.id);
      let partner;
      let start = e.start;
      let end = e.end;
      if (body.boundary === 'end') {
        if (e.end == null) throw badRequest({ boundary: ['A running entry has no end to move.'] });
        partner = others.find((o) => o.start === e.end);
        end = t;
      } else {
        partner = others.find((o) => o.end === e.start);
        start = t;
      }
      if ((end ?? store.now()) - start < MIN_ENTRY_MS) throw badRequest({ new_time: ['The entry would be shorter than one second.'] });
      checkOverlap(user, start, end, [e.id, ...(partner ? [partner.id] : [])]);
      Object.assign(e, { start, end });
      if (partner) {
        if (body.boundary === 'end') partner.start = t;
        else partner.end = t;
      }
      store.touch(e);
      const removed = [];
      if (partner) {
        store.touch(partner);
        if ((partner.end ?? store.now()) - partner.start < MIN_ENTRY_MS) {
          store.db.entries.delete(partner.id);
          removed.push(partner.id);
          partner = null;
        }
      }
      removed.push(...store.mergeAround(e));
      const answer = { entry: ser(e), adjacent_entry: partner && store.db.entries.has(partner.id) ? ser(partner) : null, removed_entry_ids: removed };
      emit(user.id, { type: 'entries_adjusted', ...answer });
      return answer;
    }],

    ['POST', 'time-tracking/move-join/', ({ user, body }) => {
      const errors = {};
      const at = notFuture(readTime(body, 'at', errors), 'at', errors);
      const edges = body?.edges;
      if (!Array.isArray(edges) || !edges.length || !edges.every((x) => isInt(x?.entry_id) && ['start', 'end'].includes(x?.edge))) {
        errors.edges = 'Expected a list of {entry_id, edge "start" or "end"}.';
      }
      throwIfErrors(errors);
      const moved = edges.map((x) => [store.ownEntry(user, x.entry_id), x.edge]);
      const moments = new Set(moved.map(([e, edge]) => (edge === 'start' ? e.start : e.end)));
      if (moments.size !== 1) throw badRequest({ edges: ['The edges do not meet at one moment.'] });
      for (const [e, edge] of moved) {
        const start = edge === 'start' ? at : e.start;
        const end = edge === 'end' ? at : e.end;
        if (edge === 'end' && e.end == null) throw badRequest({ edges: [`Entry ${e.id} is running and has no end to move.`] });
        if ((end ?? store.now()) - start < MIN_ENTRY_MS) throw badRequest({ at: [`Entry ${e.id} would be shorter than one second.`] });
      }
      for (const [e, edge] of moved) {
        if (edge === 'start') e.start = at;
        else e.end = at;
        store.touch(e);
      }
      const entries = store.serializeEntries(moved.map(([e]) => e));
      emit(user.id, { type: 'entries_updated', entries });
      return { entries };
    }],

    ['POST', 'time-tracking/split-entry/', ({ user, body }) => {
      const errors = {};
      if (!isInt(body?.entry_id)) throw badRequest({ entry_id: [REQUIRED] });
      const e = store.ownEntry(user, body.entry_id);
      const t = readTime(body, 'split_time', errors);
      const second = store.trackableActivity(user, body?.new_activity_id, 'new_activity_id');
      const first = body?.first_activity_id == null ? null : store.trackableActivity(user, body.first_activity_id, 'first_activity_id');
      const newNote = store.checkNote(body?.new_note, errors, 'new_note');
      const firstNote = store.checkNote(body?.first_note, errors, 'first_note');
      const newTags = store.checkTags(user, body?.new_tags, errors, 'new_tags');
      const firstTags = store.checkTags(user, body?.first_tags, errors, 'first_tags');
      throwIfErrors(errors);
      const end = e.end ?? store.now();
      if (t - e.start < MIN_ENTRY_MS || end - t < MIN_ENTRY_MS) throw badRequest({ split_time: ['The split must leave at least one second on each side.'] });
      const firstPart = { activity: first?.id ?? e.activity_id, note: firstNote ?? e.note, tags: firstTags ?? e.tags };
      const secondPart = { activity: second.id, note: newNote ?? '', tags: newTags ?? e.tags };
      const key = (p) => `${p.activity}|${p.note}|${[...p.tags].sort().join()}`;
      if (key(firstPart) === key(secondPart)) throw badRequest({ detail: 'Both parts would be alike; choose another activity, note or tags.' });
      const wasEnd = e.end;
      const later = store.openEntry(user, second, t);
      Object.assign(later, { end: wasEnd, note: secondPart.note, tags: [...secondPart.tags], note_kept_with_activity: false, tags_kept_with_activity: false });
      Object.assign(e, { end: t, activity_id: firstPart.activity, note: firstPart.note, tags: [...firstPart.tags] });
      store.touch(e);
      const merged = [...store.mergeAround(e), ...store.mergeAround(later)];
      const answer = { first_entry: ser(e), second_entry: ser(later), merged_entry_ids: merged };
      emit(user.id, { type: 'entry_split', ...answer });
      return answer;
    }],

    ['POST', 'time-tracking/replace-activity/', ({ user, body }) => {
      const errors = {};
      if (!isInt(body?.entry_id)) throw badRequest({ entry_id: [REQUIRED] });
      const e = store.ownEntry(user, body.entry_id);
      const a = store.trackableActivity(user, body?.new_activity_id, 'new_activity_id');
      if (body?.selected_date !== undefined && !isDate(body.selected_date)) errors.selected_date = 'Date has wrong format. Use YYYY-MM-DD.';
      const note = store.checkNote(body?.note, errors);
      const tags = store.checkTags(user, body?.tags, errors);
      throwIfErrors(errors);
      if (e.end == null && a.id !== e.activity_id && store.runningOf(user).some((o) => o.activity_id === a.id)) {
        throw badRequest({ new_activity_id: ['This activity is already running.'] });
      }
      e.activity_id = a.id;
      e.snapshot = { name: a.name, icon: a.icon, icon_color: a.icon_color };
      if (note !== undefined) e.note = note;
      if (tags !== undefined) e.tags = tags;
      store.touch(e);
      const answer = { entry: ser(e), merged_entry_ids: store.mergeAround(e) };
      emit(user.id, { type: 'entry_activity_replaced', ...answer });
      return answer;
    }],

    ['POST', 'time-tracking/sync-offline/', ({ user, body }) => syncOffline(store, emit, user, body ?? {})],
  ];
}

// The offline upload. Each segment is applied or rejected by its `client_id`; a repeated `client_id`
// is answered as before without creating anything again. A repeat that now ends a stretch which was
// open when first sent (the client did not get the answer and recorded a stop meanwhile) ends the
// entry that the stretch became, when that entry still runs.
function syncOffline(store, emit, user, body) {
  const errors = {};
  if (!Array.isArray(body.segments)) errors.segments = REQUIRED;
  if (body.open_segments !== undefined && !Array.isArray(body.open_segments)) errors.open_segments = 'Expected a list.';
  throwIfErrors(errors);
  const now = store.now();
  const applied = [];
  const rejected = [];
  const reasons = {};
  const changed = new Map();
  const started = [];
  const stopped = [];
  // Stored as "rejected", or as {outcome "applied", entry_id} (older stores hold the bare "applied").
  const seen = (id) => store.db.syncApplied.get(`${user.id}:${id}`);
  const remember = (id, outcome, entryId = null) =>
    store.db.syncApplied.set(`${user.id}:${id}`, outcome === 'applied' ? { outcome, entry_id: entryId } : outcome);
  const reject = (seg, why) => { rejected.push(seg.client_id); reasons[seg.client_id] = why; remember(seg.client_id, 'rejected'); };

  const opens = body.open_segments ?? (body.open_segment ? [body.open_segment] : []);
  const all = [...body.segments.map((s) => [s, false]), ...opens.map((s) => [s, true])];
  all.sort((a, b) => (parseTime(a[0]?.start_time) ?? 0) - (parseTime(b[0]?.start_time) ?? 0));

  for (const [seg, open] of all) {
    if (!seg || typeof seg.client_id !== 'string' || !seg.client_id) continue;
    const before = seen(seg.client_id);
    if (before) {
      const wasApplied = before === 'applied' || before?.outcome === 'applied';
      (wasApplied ? applied : rejected).push(seg.client_id);
      const made = wasApplied && !open && before?.entry_id != null ? store.db.entries.get(before.entry_id) : null;
      const end = made ? parseTime(seg.end_time) : null;
      if (made && made.user_id === user.id && made.end == null && made.activity_id === seg.activity_id && end != null && end <= now + FUTURE_SLACK_MS) {
        const r = store.closeEntry(made, Math.min(Math.max(end, made.start + MIN_ENTRY_MS), now));
        if (r.discarded) emit(user.id, { type: 'entry_deleted', entry_id: made.id });
        else stopped.push(made);
      }
      continue;
    }
    const a = store.db.activities.get(seg.activity_id);
    if (!a || a.user_id !== user.id || a.deleted || !a.trackable) { reject(seg, 'unknown activity'); continue; }
    const start = parseTime(seg.start_time);
    const end = open ? null : parseTime(seg.end_time);
    if (start == null || (!open && end == null)) { reject(seg, 'unreadable times'); continue; }
    if (start > now + FUTURE_SLACK_MS || (end != null && end > now + FUTURE_SLACK_MS)) { reject(seg, 'in the future'); continue; }
    if (end != null && end - start < MIN_ENTRY_MS) {
      // Too short to keep; but when it ends a running entry, that entry ends too (and, as short, goes),
      // just as a stop sent online would end it.
      const ended = seg.server_id != null ? store.db.entries.get(seg.server_id) : null;
      if (ended && ended.user_id === user.id && ended.end == null && ended.activity_id === a.id) {
        const r = store.closeEntry(ended, Math.max(end, ended.start));
        if (r.discarded) emit(user.id, { type: 'entry_deleted', entry_id: ended.id });
        else stopped.push(ended);
        applied.push(seg.client_id);
        remember(seg.client_id, 'applied', ended.id);
        continue;
      }
      reject(seg, 'shorter than one second');
      continue;
    }

    let e = seg.server_id != null ? store.db.entries.get(seg.server_id) : null;
    if (e && e.user_id !== user.id) e = null;
    if (e && e.end != null && open) e = null; // ended elsewhere meanwhile: the open stretch goes on as a new entry
    if (e) {
      if (end != null && e.end == null) {
        e.end = Math.max(end, e.start + MIN_ENTRY_MS);
        stopped.push(e);
      }
    } else {
      const running = store.runningOf(user).find((o) => o.activity_id === a.id);
      if (open && running) {
        e = running;
      } else {
        const clash = store.entriesOf(user).filter((o) => o.start < (end ?? now) && (o.end ?? now) > start && !(open && o.end == null));
        if (!store.parallel(user) && clash.length) { reject(seg, 'overlaps recorded time'); continue; }
        e = store.openEntry(user, a, start);
        e.end = end;
        if (open) started.push(e);
      }
    }
    if (typeof seg.note === 'string') e.note = seg.note.slice(0, 500);
    if (seg.note_kept_with_activity !== undefined) e.note_kept_with_activity = seg.note_kept_with_activity === true && Boolean(e.note);
    if (Array.isArray(seg.tags)) e.tags = seg.tags.filter((id) => store.db.tags.get(id)?.user_id === user.id).slice(0, 10);
    if (seg.tags_kept_with_activity !== undefined) e.tags_kept_with_activity = seg.tags_kept_with_activity === true && e.tags.length > 0;
    store.touch(e);
    changed.set(e.id, e);
    applied.push(seg.client_id);
    remember(seg.client_id, 'applied', e.id);
  }

  // Without parallel tracking only the newest open stretch keeps running.
  if (!store.parallel(user)) {
    const running = store.runningOf(user);
    for (const other of running.slice(1)) {
      const r = store.closeEntry(other, Math.max(running[0].start, other.start));
      if (r.discarded) emit(user.id, { type: 'entry_deleted', entry_id: other.id });
      else stopped.push(other);
      changed.delete(other.id);
    }
  }

  for (const e of started) if (store.db.entries.has(e.id)) emit(user.id, { type: 'tracking_started', entry: store.serializeEntry(e), merged_entry_ids: [] });
  for (const e of stopped) if (store.db.entries.has(e.id)) emit(user.id, { type: 'tracking_stopped', entry: store.serializeEntry(e) });
  const rest = [...changed.values()].filter((e) => store.db.entries.has(e.id) && !started.includes(e) && !stopped.includes(e));
  if (rest.length) emit(user.id, { type: 'entries_updated', entries: store.serializeEntries(rest) });

  return { applied, rejected, rejected_reasons: reasons, current_entry: store.serializeEntry(store.currentOf(user)) };
}
