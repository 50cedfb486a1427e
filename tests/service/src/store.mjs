// The double's in-memory state: users and their sessions, the catalog, time entries, and the rules that
// change them. Every change that other windows or devices must learn of is announced through `emit`.
import { createHash, randomBytes } from 'node:crypto';
import { SETTING_DEFAULTS, seedByName } from './seed.mjs';
import { dayStart, localDate, zoneOr } from './calendar.mjs';
import { badRequest, notFound } from './http.mjs';

export const PALETTE = [
  '#3b82f6', '#10b981', '#f59e0b', '#ef4444', '#8b5cf6', '#ec4899', '#14b8a6', '#f97316', '#6366f1', '#84cc16',
  '#06b6d4', '#a855f7', '#eab308', '#22c55e', '#0ea5e9', '#d946ef', '#64748b', '#e11d48', '#0891b2', '#65a30d',
  '#7c3aed', '#db2777', '#059669', '#d97706', '#2563eb', '#dc2626', '#9333ea', '#16a34a', '#ca8a04', '#4f46e5',
];

export const MIN_ENTRY_MS = 1000;
export const PARALLEL_LIMIT = 5;
export const NOTE_MAX = 500;
export const TAGS_MAX = 10;
export const TAG_NAME_MAX = 30;
export const CURRENT_TERMS = { version: '2026-03-01', published_on: '2026-03-01', text: 'These are the terms of the Quenlo test service.\n\n1. Be kind.\n2. Track your time.' };

export const iso = (ms) => (ms == null ? null : new Date(ms).toISOString());
const b64url = (v) => Buffer.from(typeof v === 'string' ? v : JSON.stringify(v)).toString('base64url');
export const randomText = (bytes = 24) => randomBytes(bytes).toString('base64url');

export function parseTime(value) {
  if (typeof value !== 'string' || !value.trim()) return null;
  const t = Date.parse(value);
  return Number.isFinite(t) ? t : null;
}

export const TIME_ERROR = 'Datetime has wrong format. Use one of these formats instead: YYYY-MM-DDThh:mm[:ss[.uuuuuu]][+HH:MM|-HH:MM|Z].';
export const REQUIRED = 'This field is required.';

export const isInt = (v) => Number.isInteger(v);

export function createStore({ clock, config }) {
  const store = {
    db: null,
    seedName: 'default',
    emit: () => {},
    now: () => clock.now(),
  };

  // ---------- loading ----------

  store.load = (seed, name = 'custom') => {
    const now = Math.floor(clock.now() / 60_000) * 60_000;
    const tz = zoneOr(config.defaultTimezone);
    const db = {
      users: new Map(), categories: new Map(), activities: new Map(), tags: new Map(), entries: new Map(),
      tilePositions: new Map(), accessTokens: new Map(), connections: new Map(), oauthClients: new Map(),
      deviceCodes: new Map(), unsubscribeTokens: new Map(), supportThreads: new Map(),
      sessions: new Map(), refreshTokens: new Map(), syncApplied: new Map(), outbox: [], pomodoro: new Map(),
      oauthCodes: new Map(), seq: {},
    };
    for (const u of seed.users ?? []) {
      db.users.set(u.id, {
        id: u.id, email: u.email, password: u.password ?? null, name: u.name ?? '',
        is_email_verified: u.is_email_verified ?? true, has_password: u.has_password ?? Boolean(u.password),
        timezone: zoneOr(u.timezone, tz), settings: { ...SETTING_DEFAULTS, ...(u.settings ?? {}) },
        terms: u.terms_accepted ? { version: CURRENT_TERMS.version, accepted_at: iso(now - 86_400_000) } : null,
        marketing: { answered: false, answer: false, address_confirmed: false, suppressed: false, ...(u.marketing ?? {}) },
      });
    }
    for (const c of seed.categories ?? []) {
      db.categories.set(c.id, { id: c.id, user_id: c.user_id, name: c.name, color: c.color ?? PALETTE[c.id % 30], order: c.order ?? c.id });
    }
    for (const a of seed.activities ?? []) {
      db.activities.set(a.id, {
        id: a.id, user_id: a.user_id, name: a.name, icon: a.icon ?? null, icon_color: a.icon_color ?? null,
        use_own_color: a.use_own_color ?? false, parent_id: a.parent_id ?? null, order: a.order ?? 0,
        trackable: a.trackable ?? true, goal: a.goal ?? null, deleted: false,
        assignments: (a.assignments ?? []).map((x) => (Array.isArray(x) ? { category_id: x[0], percentage: x[1] } : { ...x })),
      });
    }
    for (const t of seed.tags ?? []) db.tags.set(t.id, { id: t.id, user_id: t.user_id, name: t.name, color: t.color ?? PALETTE[t.id % 30] });
    let entryId = 0;
    for (const e of seed.entries ?? []) {
      const id = e.id ?? ++entryId;
      entryId = Math.max(entryId, id);
      const user = db.users.get(e.user_id);
      let start;
      if (e.start_time) start = parseTime(e.start_time);
      else if (e.day !== undefined) {
        const [h, m] = (e.at ?? '09:00').split(':').map(Number);
        const date = localDate(now + e.day * 86_400_000, user.timezone);
        start = dayStart(date, user.timezone) + (h * 60 + m) * 60_000;
      } else start = now - (e.ago_min ?? 60) * 60_000;
      const end = e.running ? null : e.end_time ? parseTime(e.end_time) : start + (e.min ?? 30) * 60_000;
      db.entries.set(id, makeEntry(db, { id, user_id: e.user_id, activity_id: e.activity_id, start, end, note: e.note, tags: e.tags, at: start }));
    }
    for (const [userId, list] of Object.entries(seed.tile_positions ?? {})) db.tilePositions.set(Number(userId), list);
    for (const t of seed.access_tokens ?? []) {
      db.accessTokens.set(t.id, {
        id: t.id, user_id: t.user_id, name: t.name, hint: t.value.slice(-4), digest: sha256(t.value),
        scopes: t.scopes, created_at: iso(now - 7 * 86_400_000),
        last_used_at: t.last_used_ago_min != null ? iso(now - t.last_used_ago_min * 60_000) : null,
        revoked_at: t.revoked_ago_min != null ? iso(now - t.revoked_ago_min * 60_000) : null,
      });
    }
    for (const c of seed.connections ?? []) db.connections.set(c.id, { ...c });
    for (const c of seed.oauth_clients ?? []) db.oauthClients.set(c.client_id, { ...c });
    for (const d of seed.device_codes ?? []) db.deviceCodes.set(d.user_code, { ...d, approved: null });
    for (const t of seed.unsubscribe_tokens ?? []) db.unsubscribeTokens.set(t.token, { ...t });
    let messageId = 0;
    for (const t of seed.support_threads ?? []) {
      db.supportThreads.set(t.id, {
        id: t.id, user_id: t.user_id, status: t.status ?? 'open',
        messages: (t.messages ?? []).map((m) => {
          messageId = Math.max(messageId, m.id);
          return { id: m.id, direction: m.direction, body: m.body, created_at: iso(now - (m.ago_min ?? 0) * 60_000), unread: Boolean(m.unread) };
        }),
      });
    }
    const maxId = (m) => Math.max(0, ...m.keys());
    db.seq = {
      user: maxId(db.users), category: maxId(db.categories), activity: maxId(db.activities), tag: maxId(db.tags),
      entry: entryId, pat: maxId(db.accessTokens), thread: maxId(db.supportThreads), message: messageId,
    };
    store.db = db;
    store.seedName = name;
  };

  store.loadNamed = (name) => {
    const seed = seedByName(name);
    if (!seed) throw badRequest({ seed: [`Unknown seed "${name}".`] });
    store.load(seed, name);
  };

  store.nextId = (kind) => ++store.db.seq[kind];

  // ---------- users and sessions ----------

  store.user = (id) => store.db.users.get(id) ?? null;
  store.userByEmail = (email) => {
    const e = String(email ?? '').trim().toLowerCase();
    for (const u of store.db.users.values()) if (u.email.toLowerCase() === e) return u;
    return null;
  };

  store.profile = (u) => ({
    id: u.id, email: u.email, name: u.name, is_email_verified: u.is_email_verified, has_password: u.has_password,
    timezone: u.timezone, ...u.settings,
  });

  store.issueTokens = (userId) => {
    const now = clock.now();
    const exp = Math.floor(now / 1000) + config.accessTtlSeconds;
    const header = b64url({ alg: 'HS256', typ: 'JWT' });
    const payload = b64url({ token_type: 'access', exp, iat: Math.floor(now / 1000), jti: randomText(8), user_id: userId });
    const access = `${header}.${payload}.${randomText(32)}`;
    store.db.sessions.set(access, { userId, expMs: now + config.accessTtlSeconds * 1000 });
    const refresh = randomText(36);
    store.db.refreshTokens.set(refresh, { userId, expMs: now + config.refreshTtlSeconds * 1000 });
    return { access, refresh };
  };

  store.authAnswer = (user, extra = {}) => ({ tokens: store.issueTokens(user.id), user: store.profile(user), ...extra });

  // The user of a personal access token ("qn_…", read requests only), stamping its last use.
  store.checkPersonalToken = (token, method) => {
    const digest = sha256(token);
    const t = [...store.db.accessTokens.values()].find((x) => x.digest === digest && !x.revoked_at);
    if (!t || !store.user(t.user_id)) return { error: 'invalid' };
    if (method !== 'GET') return { error: 'read-only' };
    t.last_used_at = iso(clock.now());
    return { user: store.user(t.user_id) };
  };

  // The user of an access token, or a reason why there is none.
  store.checkAccess = (token) => {
    const s = store.db.sessions.get(token);
    if (!s) return { error: 'invalid' };
    if (s.expMs <= clock.now()) return { error: 'expired' };
    const user = store.user(s.userId);
    return user ? { user } : { error: 'invalid' };
  };

  store.refresh = (refresh) => {
    const r = store.db.refreshTokens.get(refresh);
    if (!r || r.expMs <= clock.now() || !store.user(r.userId)) return null;
    const tokens = store.issueTokens(r.userId);
    if (config.refreshRotation === 'none') {
      store.db.refreshTokens.delete(tokens.refresh);
      return { access: tokens.access };
    }
    if (config.refreshRotation === 'rotate') store.db.refreshTokens.delete(refresh);
    return tokens;
  };

  store.endSessions = (userId, { access = true, refresh = true } = {}) => {
    let n = 0;
    if (access) for (const [k, s] of store.db.sessions) if (userId == null || s.userId === userId) { store.db.sessions.delete(k); n++; }
    if (refresh) for (const [k, s] of store.db.refreshTokens) if (userId == null || s.userId === userId) { store.db.refreshTokens.delete(k); n++; }
    return n;
  };

  store.expireAccess = (userId) => {
    let n = 0;
    for (const s of store.db.sessions.values()) if (userId == null || s.userId === userId) { s.expMs = clock.now() - 1; n++; }
    return n;
  };

  // ---------- catalog ----------

  const own = (map, user, id, what) => {
    const rec = map.get(Number(id));
    if (!rec || rec.user_id !== user.id || rec.deleted) throw notFound(`${what} not found.`);
    return rec;
  };
  store.ownActivity = (user, id) => own(store.db.activities, user, id, 'Activity');
  store.ownCategory = (user, id) => own(store.db.categories, user, id, 'Category');
  store.ownTag = (user, id) => own(store.db.tags, user, id, 'Tag');
  store.ownEntry = (user, id) => own(store.db.entries, user, id, 'Time entry');

  store.categoriesOf = (user) => [...store.db.categories.values()].filter((c) => c.user_id === user.id).sort((a, b) => a.order - b.order || a.id - b.id);
  store.tagsOf = (user) => [...store.db.tags.values()].filter((t) => t.user_id === user.id).sort((a, b) => a.name.localeCompare(b.name, 'en', { sensitivity: 'base' }) || a.id - b.id);

  store.childrenOf = (user, parentId) => [...store.db.activities.values()]
    .filter((a) => a.user_id === user.id && !a.deleted && (a.parent_id ?? null) === (parentId ?? null))
    .sort((a, b) => a.order - b.order || a.id - b.id);

  // The tree in its arranged order: each node followed by its descendants.
  store.activitiesOf = (user) => {
    const out = [];
    const walk = (parentId) => { for (const a of store.childrenOf(user, parentId)) { out.push(a); walk(a.id); } };
    walk(null);
    return out;
  };

  store.subtreeIds = (user, id) => {
    const ids = [id];
    for (let i = 0; i < ids.length; i++) for (const c of store.childrenOf(user, ids[i])) ids.push(c.id);
    return ids;
  };

  store.renumber = (list) => list.forEach((x, i) => { x.order = i; });

  // ---------- entries ----------

  function makeEntry(db, { id, user_id, activity_id, start, end = null, note = '', tags = [], at }) {
    const a = db.activities.get(activity_id);
    return {
      id, user_id, activity_id, start, end, note: note ?? '', note_kept_with_activity: false, tags: [...(tags ?? [])],
      tags_kept_with_activity: false, created: at, updated: at,
      snapshot: { name: a?.name ?? 'Deleted activity', icon: a?.icon ?? null, icon_color: a?.icon_color ?? null },
    };
  }

  store.entriesOf = (user) => [...store.db.entries.values()].filter((e) => e.user_id === user.id);
  const byNewest = (a, b) => b.start - a.start || b.id - a.id;
  store.runningOf = (user) => store.entriesOf(user).filter((e) => e.end == null).sort(byNewest);
  store.currentOf = (user) => store.runningOf(user)[0] ?? null;

  store.latestOfActivity = (user, activityId) => store.entriesOf(user).filter((e) => e.activity_id === activityId).sort(byNewest)[0] ?? null;

  store.serializeEntry = (e, extra = {}) => {
    if (!e) return null;
    const user = store.user(e.user_id);
    const a = store.db.activities.get(e.activity_id);
    const tz = user?.timezone ?? 'UTC';
    const now = clock.now();
    const todayStart = dayStart(localDate(now, tz), tz);
    const end = e.end ?? now;
    const latest = user ? store.latestOfActivity(user, e.activity_id) : null;
    const offered = latest?.id === e.id;
    return {
      id: e.id,
      activity_id: e.activity_id,
      activity_name: a?.name ?? e.snapshot.name,
      activity_icon: a ? a.icon : e.snapshot.icon,
      activity_icon_color: a ? a.icon_color : e.snapshot.icon_color,
      start_time: iso(e.start),
      end_time: iso(e.end),
      duration: e.end == null ? null : Math.round((e.end - e.start) / 60_000),
      is_active: e.end == null,
      today_start_time: end >= todayStart ? iso(Math.max(e.start, todayStart)) : null,
      created_at: iso(e.created),
      updated_at: iso(e.updated),
      tags: e.tags.map((id) => store.db.tags.get(id)).filter(Boolean).map((t) => ({ tag_id: t.id, name: t.name, color: t.color })),
      tags_kept_with_activity: e.tags_kept_with_activity,
      note: e.note,
      note_kept_with_activity: e.note_kept_with_activity,
      note_kept_offered: offered,
      tags_kept_offered: offered,
      ...extra,
    };
  };
  store.serializeEntries = (list) => list.map((e) => store.serializeEntry(e));

  store.touch = (e) => { e.updated = clock.now(); };

  // A new running entry of `activity` starting now, carrying the note and tags that the activity's
  // previous entry kept.
  store.openEntry = (user, activity, start = clock.now()) => {
    const prev = store.latestOfActivity(user, activity.id);
    const e = makeEntry(store.db, { id: store.nextId('entry'), user_id: user.id, activity_id: activity.id, start, at: clock.now() });
    if (prev?.note_kept_with_activity && prev.note) { e.note = prev.note; e.note_kept_with_activity = true; }
    if (prev?.tags_kept_with_activity && prev.tags.length) { e.tags = [...prev.tags]; e.tags_kept_with_activity = true; }
    store.db.entries.set(e.id, e);
    return e;
  };

  // Ends a running entry. One shorter than the minimum is discarded; the answer says which.
  store.closeEntry = (e, at = clock.now()) => {
    e.end = Math.max(at, e.start);
    store.touch(e);
    if (e.end - e.start < MIN_ENTRY_MS) {
      store.db.entries.delete(e.id);
      return { entry: e, discarded: true };
    }
    return { entry: e, discarded: false };
  };

  const sameDetails = (a, b) => a.note === b.note && a.tags.length === b.tags.length && [...a.tags].sort().join() === [...b.tags].sort().join();

  // Joins ended neighbours of the same activity that touch `e` exactly and carry the same note and tags.
  store.mergeAround = (e) => {
    const merged = [];
    for (;;) {
      const other = [...store.db.entries.values()].find((o) => o.id !== e.id && o.user_id === e.user_id
        && o.activity_id === e.activity_id && sameDetails(o, e)
        && ((o.end != null && o.end === e.start) || (e.end != null && o.start === e.end)));
      if (!other) break;
      e.start = Math.min(e.start, other.start);
      e.end = e.end == null || other.end == null ? null : Math.max(e.end, other.end);
      store.db.entries.delete(other.id);
      merged.push(other.id);
    }
    if (merged.length) store.touch(e);
    return merged;
  };

  store.checkNote = (note, errors, key = 'note') => {
    if (note === undefined || note === null) return undefined;
    if (typeof note !== 'string') { errors[key] = 'Not a valid string.'; return undefined; }
    if (note.length > NOTE_MAX) { errors[key] = `Ensure this field has no more than ${NOTE_MAX} characters.`; return undefined; }
    return note;
  };

  store.checkTags = (user, tags, errors, key = 'tags') => {
    if (tags === undefined || tags === null) return undefined;
    if (!Array.isArray(tags) || !tags.every(isInt)) { errors[key] = 'Expected a list of tag ids.'; return undefined; }
    if (tags.length > TAGS_MAX) { errors[key] = `An entry carries at most ${TAGS_MAX} tags.`; return undefined; }
    const unknown = tags.find((id) => store.db.tags.get(id)?.user_id !== user.id);
    if (unknown !== undefined) { errors[key] = `Invalid pk "${unknown}" - object does not exist.`; return undefined; }
    return [...new Set(tags)];
  };

  store.trackableActivity = (user, id, key = 'activity_id') => {
    if (id === undefined || id === null) throw badRequest({ [key]: [REQUIRED] });
    if (!isInt(id)) throw badRequest({ [key]: ['A valid integer is required.'] });
    const a = store.db.activities.get(id);
    if (!a || a.user_id !== user.id || a.deleted) throw notFound('Activity not found.');
    if (!a.trackable) throw badRequest({ [key]: ['This activity groups others and cannot be tracked.'] });
    return a;
  };

  store.parallel = (user) => user.settings.parallel_tracking_enabled === true;

  // ---------- e-mail, terms, misc ----------

  store.mail = (user, kind, extra = {}) => {
    const token = randomText(18);
    store.db.outbox.push({ to: user.email, user_id: user.id, kind, token, at: iso(clock.now()), ...extra });
    return token;
  };

  store.agreements = (user) => ({
    terms: {
      owed: user.terms?.version !== CURRENT_TERMS.version,
      reaccepting: Boolean(user.terms) && user.terms.version !== CURRENT_TERMS.version,
      version: CURRENT_TERMS.version,
    },
    marketing: { ...user.marketing },
  });

  store.pomodoroOf = (userId) => store.db.pomodoro.get(userId) ?? null;
  store.setPomodoro = (userId, state) => store.db.pomodoro.set(userId, state);

  store.removeUser = (user) => {
    for (const map of [store.db.categories, store.db.activities, store.db.tags, store.db.entries, store.db.accessTokens, store.db.connections, store.db.supportThreads]) {
      for (const [k, v] of map) if (v.user_id === user.id) map.delete(k);
    }
    store.db.tilePositions.delete(user.id);
    store.db.pomodoro.delete(user.id);
  };

  store.clearData = (user) => {
    for (const map of [store.db.categories, store.db.activities, store.db.tags, store.db.entries]) {
      for (const [k, v] of map) if (v.user_id === user.id) map.delete(k);
    }
    store.db.tilePositions.delete(user.id);
  };

  store.sha256 = sha256;
  return store;
}

export function sha256(text) {
  return createHash('sha256').update(text).digest('hex');
}
