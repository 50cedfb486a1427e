// The control API: JSON endpoints that tests use to steer the double.
import { HttpError, pathMatcher } from './http.mjs';
import { supportReply } from './api/misc.mjs';

const bad = (body) => new HttpError(400, body);

export function controlRoutes({ state, store, realtime, network, emit, startConfig, startSeed }) {
  const userOf = (body) => {
    const user = body.user_id != null ? store.user(Number(body.user_id)) : body.email ? store.userByEmail(body.email) : null;
    if (!user) throw new HttpError(404, { detail: 'No such user (give user_id or email).' });
    return user;
  };
  const optionalUser = (body) => (body.user_id != null || body.email ? userOf(body) : null);

  function rule(body, extra) {
    if (body.path !== undefined && typeof body.path !== 'string') throw bad({ path: ['A path pattern text.'] });
    return { method: body.method ? String(body.method).toUpperCase() : null, path: body.path ?? '*', match: pathMatcher(body.path ?? '*'), times: body.times ?? null, used: 0, ...extra };
  }
  const showRules = (list) => list.map(({ match, ...r }) => r);

  function resetAll(seed) {
    for (const k of Object.keys(state.config)) delete state.config[k];
    Object.assign(state.config, startConfig());
    state.clock.offsetMs = 0;
    state.delays.length = 0;
    state.forced.length = 0;
    state.lostAnswers.length = 0;
    state.repeats.length = 0;
    state.log.length = 0;
    state.rateWindows.clear();
    realtime.drop(null, { terminate: true });
    store.loadNamed(seed ?? startSeed);
  }

  const logFilter = (query) => {
    const method = query.get('method')?.toUpperCase();
    const match = query.get('path') ? pathMatcher(query.get('path')) : null;
    const since = Number(query.get('since') ?? 0);
    const kind = query.get('kind');
    return state.log.filter((e) => e.seq > since && (!method || e.method === method) && (!match || match(e.path)) && (!kind || e.kind === kind));
  };

  const routes = [
    ['GET', '/health', () => ({ ok: true, apiPort: state.apiPort, controlPort: state.controlPort, seed: store.seedName })],

    // Seed data
    ['POST', '/reset', ({ body }) => { resetAll(body.seed); return { ok: true, seed: store.seedName }; }],
    ['POST', '/seed', ({ body }) => {
      if (typeof body.name === 'string') store.loadNamed(body.name);
      else if (body.seed && typeof body.seed === 'object') store.load(body.seed, 'custom');
      else throw bad({ detail: 'Give "name" of a built-in seed or a "seed" object.' });
      realtime.drop(null, { terminate: true });
      return { ok: true, seed: store.seedName };
    }],
    ['GET', '/state', () => dump(store)],

    // Network
    ['POST', '/network', async ({ body }) => {
      if (body.down) await network.down(body.mode ?? 'reset');
      else await network.up();
      return { ...state.network };
    }],
    ['POST', '/network/down', async ({ body }) => { await network.down(body.mode ?? 'reset'); return { ...state.network }; }],
    ['POST', '/network/up', async () => { await network.up(); return { ...state.network }; }],
    ['GET', '/network', () => ({ ...state.network })],

    // Delays and forced answers
    ['POST', '/delays', ({ body }) => {
      if (!Number.isFinite(body.ms) || body.ms < 0) throw bad({ ms: ['Milliseconds from 0.'] });
      state.delays.push(rule(body, { ms: body.ms, stale: body.stale === true }));
      return { delays: showRules(state.delays) };
    }],
    ['GET', '/delays', () => ({ delays: showRules(state.delays) })],
    ['DELETE', '/delays', () => { state.delays.length = 0; return { delays: [] }; }],
    ['POST', '/forced', ({ body }) => {
      if (!Number.isInteger(body.status) || body.status < 100 || body.status > 599) throw bad({ status: ['An HTTP status.'] });
      state.forced.push(rule(body, { status: body.status, body: body.body, headers: body.headers ?? {} }));
      return { forced: showRules(state.forced) };
    }],
    ['GET', '/forced', () => ({ forced: showRules(state.forced) })],
    ['DELETE', '/forced', () => { state.forced.length = 0; return { forced: [] }; }],
    // Lost answers: a matching request is applied and its connection closed before the answer.
    ['POST', '/lost-answers', ({ body }) => { state.lostAnswers.push(rule(body)); return { lost_answers: showRules(state.lostAnswers) }; }],
    ['GET', '/lost-answers', () => ({ lost_answers: showRules(state.lostAnswers) })],
    ['DELETE', '/lost-answers', () => { state.lostAnswers.length = 0; return { lost_answers: [] }; }],
    // Repeats: a matching request is received twice (both applied, the second answered).
    ['POST', '/repeats', ({ body }) => { state.repeats.push(rule(body)); return { repeats: showRules(state.repeats) }; }],
    ['GET', '/repeats', () => ({ repeats: showRules(state.repeats) })],
    ['DELETE', '/repeats', () => { state.repeats.length = 0; return { repeats: [] }; }],

    // Request log
    ['GET', '/requests', ({ query }) => ({ requests: logFilter(query), last_seq: state.logSeq })],
    ['DELETE', '/requests', () => { state.log.length = 0; return { requests: [], last_seq: state.logSeq }; }],

    // Realtime
    ['POST', '/ws/push', ({ body }) => {
      const user = userOf(body);
      if (!body.message || typeof body.message.type !== 'string') throw bad({ message: ['A message object with a "type".'] });
      return { delivered: emit(user.id, body.message) };
    }],
    ['GET', '/ws/clients', () => ({ clients: realtime.list() })],
    ['POST', '/ws/drop', ({ body }) => ({ dropped: realtime.drop(optionalUser(body)?.id ?? null, { terminate: Boolean(body.terminate), code: body.code ?? 1001 }) })],

    // Clock
    ['GET', '/clock', () => clockView(state)],
    ['POST', '/clock', ({ body }) => {
      if (body.now !== undefined) {
        const t = Date.parse(body.now);
        if (!Number.isFinite(t)) throw bad({ now: ['An ISO date-time.'] });
        state.clock.offsetMs = t - Date.now();
      } else if (Number.isFinite(body.advance_ms)) state.clock.offsetMs += body.advance_ms;
      else if (Number.isFinite(body.offset_ms)) state.clock.offsetMs = body.offset_ms;
      else throw bad({ detail: 'Give now, advance_ms or offset_ms.' });
      return clockView(state);
    }],

    // Behaviour switches
    ['GET', '/config', () => ({ ...state.config })],
    ['POST', '/config', ({ body }) => {
      const known = Object.keys(startConfig());
      const unknown = Object.keys(body).filter((k) => !known.includes(k));
      if (unknown.length) throw bad({ detail: `Unknown settings: ${unknown.join(', ')}.` });
      if (body.refreshRotation !== undefined && !['keep', 'rotate', 'none'].includes(body.refreshRotation)) throw bad({ refreshRotation: ['"keep", "rotate" or "none".'] });
      Object.assign(state.config, body);
      state.rateWindows.clear();
      return { ...state.config };
    }],

    // Sessions
    ['POST', '/tokens/issue', ({ body }) => store.authAnswer(userOf(body))],
    ['POST', '/tokens/expire', ({ body }) => ({ expired: store.expireAccess(optionalUser(body)?.id ?? null) })],
    ['POST', '/tokens/revoke', ({ body }) => ({ revoked: store.endSessions(optionalUser(body)?.id ?? null, { access: body.access !== false, refresh: body.refresh !== false }) })],

    // Mail sent by the double (verification and reset links), support replies
    ['GET', '/outbox', () => ({ mail: [...store.db.outbox] })],
    ['POST', '/support/reply', ({ body }) => supportReply(store, emit, userOf(body), body)],
  ];
  return routes.map(([method, path, handler]) => ({ method, path, handler }));
}

function clockView(state) {
  return { offset_ms: state.clock.offsetMs, now: new Date(state.clock.now()).toISOString() };
}

function dump(store) {
  const db = store.db;
  const list = (m) => [...m.values()];
  return {
    seed: store.seedName,
    users: list(db.users).map((u) => store.profile(u)),
    categories: list(db.categories),
    activities: list(db.activities),
    tags: list(db.tags),
    entries: list(db.entries).map((e) => store.serializeEntry(e)),
    tile_positions: Object.fromEntries(db.tilePositions),
    pomodoro: Object.fromEntries(db.pomodoro),
  };
}
