// The service double: the HTTP API and realtime channel on one port, the control API on another.
import http from 'node:http';
import { HttpError, isReply, methodMatches, parseJson, readBody, send, sleep } from './http.mjs';
import { createStore } from './store.mjs';
import { createPersistence } from './persist.mjs';
import { createRealtime, REALTIME_PATH } from './realtime.mjs';
import { accountRoutes } from './api/account.mjs';
import { catalogRoutes } from './api/catalog.mjs';
import { trackingRoutes } from './api/tracking.mjs';
import { reportRoutes } from './api/reports.mjs';
import { miscRoutes } from './api/misc.mjs';
import { controlRoutes } from './control.mjs';
import { defaultProviderModes, startProviders } from './providers.mjs';

export const CLIENT_HEADERS = ['Content-Type', 'Authorization', 'X-Client-Type', 'X-Client-Version', 'X-Client-Surface'];
export const EXPOSED_HEADERS = ['Retry-After', 'Content-Disposition'];
const LOG_LIMIT = 5000;

export function defaultConfig() {
  const platforms = ['windows', 'macos', 'linux', 'android', 'ios'];
  return {
    accessTtlSeconds: 3600,
    refreshTtlSeconds: 30 * 86_400,
    refreshRotation: 'keep', // "keep": new refresh token, old one stays valid; "rotate": old one revoked; "none": access only
    minClientVersion: null, // requests whose X-Client-Version is older get 426
    upgradeDetail: 'This version of Quenlo is no longer supported. Please update to continue.',
    rateLimit: null, // { limit, windowSeconds } per user (or per address when signed out) -> 429 rate_limited
    defaultTimezone: Intl.DateTimeFormat().resolvedOptions().timeZone || 'UTC',
    versionPolicy: {
      ...Object.fromEntries(platforms.map((p) => [p, { recommended_version: '2.17.0', supported_version: '2.0.0' }])),
      icon_set: 5,
    },
    desktopVersion: Object.fromEntries(['windows', 'macos', 'linux'].map((p) => [p, { version: '2.17.0', download_url: `https://quenlo.live/download/${p}` }])),
    signInProviders: defaultProviderModes(), // how the fake Google and Apple pages answer (src/providers.mjs)
  };
}

function compareVersions(a, b) {
  const pa = String(a).split('.').map(Number);
  const pb = String(b).split('.').map(Number);
  for (let i = 0; i < Math.max(pa.length, pb.length); i++) {
    const d = (pa[i] || 0) - (pb[i] || 0);
    if (d) return d;
  }
  return 0;
}

function compileRoutes(list) {
  return list.map(([method, template, handler, opts = {}]) => {
    const names = [];
    const src = template.replace(/[.]/g, '\\.').replace(/:(\w+)/g, (_, n) => { names.push(n); return '([^/]+)'; });
    return { method, re: new RegExp(`^/api/${src}$`), names, handler, opts };
  });
}

function queryObject(params) {
  const out = {};
  for (const [k, v] of params) {
    if (k in out) out[k] = [].concat(out[k], v);
    else out[k] = v;
  }
  return out;
}

export async function startServiceDouble(options = {}) {
  const host = options.host ?? '127.0.0.1';
  const clock = { offsetMs: 0, now() { return Date.now() + this.offsetMs; } };
  // What a reset returns to: the defaults with the start options over them.
  const startConfig = () => ({ ...defaultConfig(), ...structuredClone(options.config ?? {}) });
  const startSeed = options.seed ?? 'default';
  const config = startConfig();
  const store = createStore({ clock, config });
  const state = {
    config, clock, store, log: [], logSeq: 0, delays: [], forced: [], lostAnswers: [], repeats: [], network: { down: false, mode: 'reset' },
    rateWindows: new Map(), apiPort: null, controlPort: null, parked: new Set(),
  };

  const log = {
    add(req, { path, query, body, kind }) {
      const entry = {
        seq: ++state.logSeq, time: new Date(clock.now()).toISOString(), received_at_ms: Date.now(), kind,
        method: req.method, path, query: queryObject(query), headers: { ...req.headers }, body, status: null,
      };
      state.log.push(entry);
      if (state.log.length > LOG_LIMIT) state.log.splice(0, state.log.length - LOG_LIMIT);
      req.logEntry = entry;
      return entry;
    },
    status(req, status) { if (req.logEntry) req.logEntry.status = status; },
  };

  const realtime = createRealtime({ store, log });
  const emit = (userId, message) => realtime.emit(userId, message);
  store.emit = emit;
  const apiOrigin = () => `http://${host}:${state.apiPort}`;
  const ctx = { store, emit, config, apiOrigin };
  const routes = compileRoutes([
    ...accountRoutes(ctx), ...catalogRoutes(ctx), ...trackingRoutes(ctx), ...reportRoutes(ctx), ...miscRoutes(ctx),
  ]);
  store.loadNamed(startSeed);
  const persistence = options.stateFile ? createPersistence(options.stateFile, store) : null;
  if (persistence) persistence.load();

  function corsHeaders(req) {
    const h = {
      'Access-Control-Allow-Origin': req.headers.origin || '*',
      'Access-Control-Allow-Methods': 'GET, POST, PUT, PATCH, DELETE, OPTIONS',
      'Access-Control-Allow-Headers': CLIENT_HEADERS.join(', '),
      'Access-Control-Expose-Headers': EXPOSED_HEADERS.join(', '),
      'Access-Control-Max-Age': '600',
      Vary: 'Origin',
    };
    if (req.headers['access-control-request-private-network'] === 'true') h['Access-Control-Allow-Private-Network'] = 'true';
    return h;
  }

  // First rule that matches, with its count of uses taken down by one; spent rules are removed.
  function takeRule(list, method, path) {
    const i = list.findIndex((r) => (r.method ? methodMatches(r, method) : method !== 'OPTIONS') && r.match(path));
    if (i < 0) return null;
    const rule = list[i];
    rule.used = (rule.used ?? 0) + 1;
    if (rule.times != null && rule.used >= rule.times) list.splice(i, 1);
    return rule;
  }

  function rateLimited(req, user) {
    const rl = config.rateLimit;
    if (!rl?.limit) return null;
    const key = user ? `u${user.id}` : `a${req.socket.remoteAddress}`;
    const now = clock.now();
    let w = state.rateWindows.get(key);
    if (!w || w.until <= now) {
      w = { until: now + (rl.windowSeconds ?? 60) * 1000, count: 0 };
      state.rateWindows.set(key, w);
    }
    w.count++;
    if (w.count <= rl.limit) return null;
    const wait = Math.max(1, Math.ceil((w.until - now) / 1000));
    return new HttpError(429, { detail: 'Request was throttled.', code: 'rate_limited', retry_after_seconds: wait }, { 'Retry-After': String(wait) });
  }

  async function handleApi(req, res) {
    const cors = corsHeaders(req);
    const url = new URL(req.url, 'http://double.invalid');
    const path = url.pathname;
    let text = '';
    try {
      text = await readBody(req);
    } catch (e) {
      send(res, e.status ?? 400, e.body ?? { detail: 'Bad request body.' }, cors);
      return;
    }
    let logged = text;
    try { logged = text ? JSON.parse(text) : null; } catch { /* keep the raw text */ }
    let entry = log.add(req, { path, query: url.searchParams, body: logged, kind: req.method === 'OPTIONS' ? 'preflight' : 'http' });

    if (state.network.down && state.network.mode === 'hang') { state.parked.add(res); res.on('close', () => state.parked.delete(res)); return; }

    // A delay holds the request before it is handled; a stale one handles it at once and holds the
    // answer, so it tells of the state as it was when the request came.
    const delay = takeRule(state.delays, req.method, path);
    const stale = delay?.stale ? delay.ms : 0;
    const answer = (status, body, headers = {}) => {
      entry.status = status;
      if (!stale) { send(res, status, body, { ...cors, ...headers }); return; }
      const kept = body === undefined ? undefined : structuredClone(body);
      setTimeout(() => send(res, status, kept, { ...cors, ...headers }), stale);
    };
    if (delay && !stale) await sleep(delay.ms);
    if (res.destroyed) return;

    const forced = takeRule(state.forced, req.method, path);
    if (forced) { answer(forced.status, forced.body, forced.headers ?? {}); return; }

    if (req.method === 'OPTIONS') { answer(204); return; }

    try {
      const matches = routes.filter((r) => r.re.test(path));
      if (!matches.length) throw new HttpError(404, { detail: 'Not found.' });
      const route = matches.find((r) => r.method === req.method);
      if (!route) throw new HttpError(405, { detail: `Method "${req.method}" not allowed.` }, { Allow: [...new Set(matches.map((r) => r.method))].join(', ') });
      const params = {};
      const m = route.re.exec(path);
      route.names.forEach((n, i) => { params[n] = decodeURIComponent(m[i + 1]); });

      const version = req.headers['x-client-version'];
      if (!route.opts.ungated && config.minClientVersion && version && /^\d+(\.\d+)*$/.test(version) && compareVersions(version, config.minClientVersion) < 0) {
        throw new HttpError(426, { detail: config.upgradeDetail, code: 'upgrade_required' });
      }

      let user = null;
      const auth = req.headers.authorization;
      if (!route.opts.anonymous || (route.opts.optionalAuth && auth)) {
        if (!auth || !/^Bearer\s+\S+/i.test(auth)) {
          if (!route.opts.optionalAuth) throw new HttpError(401, { detail: 'Authentication credentials were not provided.' }, { 'WWW-Authenticate': 'Bearer realm="api"' });
        } else {
          const bearer = auth.replace(/^Bearer\s+/i, '').trim();
          const check = bearer.startsWith('qn_') ? store.checkPersonalToken(bearer, req.method) : store.checkAccess(bearer);
          if (!check.user) {
            throw new HttpError(401, {
              detail: 'Given token not valid for any token type', code: 'token_not_valid',
              messages: [{ token_class: 'AccessToken', token_type: 'access', message: check.error === 'expired' ? 'Token is expired' : 'Token is invalid' }],
            }, { 'WWW-Authenticate': 'Bearer realm="api"' });
          }
          user = check.user;
        }
      }
      const limited = rateLimited(req, user);
      if (limited) throw limited;

      const body = parseJson(text);
      const run = () => route.handler({ user, body, query: url.searchParams, params, headers: req.headers, now: clock.now() });
      // A request received twice, as a browser resends a POST whose kept-alive connection closed
      // without an answer: the first is applied, and the second is answered.
      if (takeRule(state.repeats, req.method, path)) {
        try {
          const first = await run();
          entry.status = isReply(first) ? first.status : 200;
        } catch (e) {
          if (!(e instanceof HttpError)) throw e;
          entry.status = e.status;
        }
        entry = log.add(req, { path, query: url.searchParams, body: logged, kind: 'http' });
        entry.repeat = true;
      }
      if (takeRule(state.lostAnswers, req.method, path)) {
        // handled, and the connection closes before the answer, whatever it was, goes out
        await Promise.resolve().then(run).catch((e) => {
          if (!(e instanceof HttpError)) throw e;
        });
        log.status(req, null);
        req.socket.destroy();
        return;
      }
      const result = await run();
      if (isReply(result)) answer(result.status, result.body, result.headers);
      else answer(200, result === undefined ? null : result);
    } catch (e) {
      if (e instanceof HttpError) answer(e.status, e.body, e.headers);
      else {
        console.error('service double: handler failed', req.method, path, e);
        answer(500, { detail: `Internal error: ${e.message}` });
      }
    }
  }

  // ---- API server ----
  const apiSockets = new Set();
  const api = http.createServer((req, res) => {
    if (persistence && req.method !== 'GET' && req.method !== 'OPTIONS') res.on('finish', () => persistence.changed());
    handleApi(req, res);
  });
  api.keepAliveTimeout = 5000;
  api.on('connection', (socket) => {
    if (state.network.down && state.network.mode !== 'hang') { socket.destroy(); return; }
    apiSockets.add(socket);
    socket.on('close', () => apiSockets.delete(socket));
  });
  api.on('upgrade', (req, socket, head) => {
    if (state.network.down) { socket.destroy(); return; }
    const url = new URL(req.url, 'http://double.invalid');
    log.add(req, { path: url.pathname, query: url.searchParams, body: null, kind: 'websocket' });
    if (url.pathname !== REALTIME_PATH) {
      log.status(req, 404);
      socket.end('HTTP/1.1 404 Not Found\r\nConnection: close\r\n\r\n');
      return;
    }
    realtime.handleUpgrade(req, socket, head, url);
  });

  const listen = (server, port) => new Promise((resolve, reject) => {
    const onError = (e) => { server.off('listening', onListening); reject(e); };
    const onListening = () => { server.off('error', onError); resolve(server.address().port); };
    server.once('error', onError);
    server.once('listening', onListening);
    server.listen(port, host);
  });

  state.apiPort = await listen(api, options.port ?? 8000);

  // ---- fake sign-in providers (only when their ports are given) ----
  const providers = startProviders({ googlePort: options.googlePort, applePort: options.applePort, host, log, config });
  let providerPorts = {};
  try {
    providerPorts = await providers.listen();
  } catch (e) {
    api.close();
    throw e;
  }

  // ---- network switch ----
  const network = {
    async down(mode = 'reset') {
      if (!['reset', 'refuse', 'hang'].includes(mode)) throw new HttpError(400, { mode: ['"reset", "refuse" or "hang".'] });
      state.network = { down: true, mode };
      realtime.drop(null, { terminate: true });
      if (mode !== 'hang') for (const s of apiSockets) s.destroy();
      if (mode === 'refuse' && api.listening) await new Promise((r) => api.close(() => r()));
      if (mode !== 'refuse' && !api.listening) await listen(api, state.apiPort);
    },
    async up() {
      state.network = { down: false, mode: 'reset' };
      for (const res of state.parked) res.destroy();
      state.parked.clear();
      if (!api.listening) await listen(api, state.apiPort);
    },
  };

  // ---- control server ----
  const control = controlRoutes({ state, store, realtime, network, emit, startConfig, startSeed });
  const controlServer = http.createServer(async (req, res) => {
    const cors = corsHeaders(req);
    if (req.method === 'OPTIONS') { send(res, 204, undefined, cors); return; }
    const url = new URL(req.url, 'http://double.invalid');
    try {
      const body = parseJson(await readBody(req));
      const route = control.find((r) => r.method === req.method && r.path === url.pathname);
      if (!route) throw new HttpError(404, { detail: `No control endpoint ${req.method} ${url.pathname}.` });
      const result = await route.handler({ body: body ?? {}, query: url.searchParams });
      send(res, 200, result ?? { ok: true }, cors);
    } catch (e) {
      if (e instanceof HttpError) send(res, e.status, e.body, cors);
      else send(res, 500, { detail: e.message }, cors);
    }
  });
  const controlSockets = new Set();
  controlServer.on('connection', (s) => { controlSockets.add(s); s.on('close', () => controlSockets.delete(s)); });
  try {
    state.controlPort = await listen(controlServer, options.controlPort ?? 8001);
  } catch (e) {
    api.close();
    await providers.close();
    throw e;
  }

  const apiBase = `${apiOrigin()}/api/`;
  return {
    apiPort: state.apiPort,
    controlPort: state.controlPort,
    apiBase,
    wsUrl: `ws://${host}:${state.apiPort}${REALTIME_PATH}`,
    controlUrl: `http://${host}:${state.controlPort}`,
    providerPorts,
    state,
    async close() {
      persistence?.flush();
      realtime.close();
      await providers.close();
      for (const res of state.parked) res.destroy();
      for (const s of [...apiSockets, ...controlSockets]) s.destroy();
      await Promise.all([api, controlServer].map((s) => new Promise((r) => (s.listening ? s.close(() => r()) : r()))));
    },
  };
}

