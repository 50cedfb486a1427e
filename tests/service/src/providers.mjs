// Stand-ins for Google's and Apple's sign-in pages, for test builds whose provider hosts point at this
// machine's loopback (the "test" profile of context/settings.json). Each answers as the double's config
// `signInProviders` says, and every request lands in the double's log with kind "provider".
//
// Google, GET /o/oauth2/v2/auth: redirects (302) to `redirect_uri` with, by mode,
//   right    code and the request's state          wrong    code and another state
//   missing  code and no state                     error    an error whose description holds markup
//   nocode   the state alone                        hang     no answer at all
// Apple, GET /auth/authorize: a page that moves on, by script, to `redirect_uri` (the web origin) with
//   code     code and the request's state           error    error=user_cancelled_authorize
//   denied   error=access_denied                    lookalike an address that only begins like the web
//            origin ("<origin>@<this host>/landed?code=…"), which this host then serves as a page
// The code is the config's `code` (default "provider-code", which the double's social sign-in takes for
// its first user).
import http from 'node:http';

export const GOOGLE_PATH = '/o/oauth2/v2/auth';
export const APPLE_PATH = '/auth/authorize';
export const errorDescription = 'The <b>user</b> said "no" & left';

export function defaultProviderModes() {
  return { google: 'right', apple: 'code', code: 'provider-code' };
}

const html = (body) => `<!doctype html><html><head><meta charset="utf-8"><title>Sign in</title></head><body>${body}</body></html>`;

function otherState(state) {
  return state ? [...state].map((c) => (c === 'f' ? '0' : 'f')).join('') : 'ffffffffffffffffffffffffffffffff';
}

export function startProviders({ googlePort, applePort, host, log, config }) {
  const parked = new Set();
  const modes = () => ({ ...defaultProviderModes(), ...(config.signInProviders ?? {}) });

  function google(req, res, url) {
    const q = url.searchParams;
    const redirect = q.get('redirect_uri') ?? '';
    if (!/^http:\/\/localhost:\d+$/.test(redirect) || !q.get('client_id')) {
      res.writeHead(400, { 'Content-Type': 'text/html; charset=utf-8' }).end(html('<h1>400. That’s an error.</h1>'));
      return;
    }
    const { google: mode, code } = modes();
    if (mode === 'hang') {
      parked.add(res);
      res.on('close', () => parked.delete(res));
      return;
    }
    const target = new URL(redirect);
    const state = q.get('state');
    if (mode === 'error') {
      target.searchParams.set('error', 'access_denied');
      target.searchParams.set('error_description', errorDescription);
    } else if (mode === 'nocode') {
      if (state !== null) target.searchParams.set('state', state);
    } else {
      target.searchParams.set('code', code);
      if (mode === 'right' && state !== null) target.searchParams.set('state', state);
      if (mode === 'wrong') target.searchParams.set('state', otherState(state));
    }
    res.writeHead(302, { Location: target.toString(), 'Cache-Control': 'no-store' }).end();
  }

  function apple(req, res, url) {
    const q = url.searchParams;
    if (url.pathname === '/landed') {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(html('<h1>Landed</h1>'));
      return;
    }
    const redirect = q.get('redirect_uri') ?? '';
    if (!/^https?:\/\/[^/?#]+$/.test(redirect) || !q.get('client_id') || q.get('response_mode') !== 'query') {
      res.writeHead(400, { 'Content-Type': 'text/html; charset=utf-8' }).end(html('<h1>invalid_request</h1>'));
      return;
    }
    const { apple: mode, code } = modes();
    let target;
    if (mode === 'lookalike') {
      // Userinfo makes the address begin with the origin while it goes to this host.
      target = new URL(`${redirect}@${req.headers.host}/landed`);
      target.searchParams.set('code', code);
    } else {
      target = new URL(redirect);
      if (mode === 'code') target.searchParams.set('code', code);
      if (mode === 'error') target.searchParams.set('error', 'user_cancelled_authorize');
      if (mode === 'denied') target.searchParams.set('error', 'access_denied');
    }
    if (q.get('state') !== null) target.searchParams.set('state', q.get('state'));
    const page = html(
      `<h1>Sign in with the fake provider</h1><script>setTimeout(() => location.assign(${JSON.stringify(target.toString())}), 100);</script>`,
    );
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' }).end(page);
  }

  function serve(handle, name) {
    return http.createServer((req, res) => {
      const url = new URL(req.url, 'http://provider.invalid');
      log.add(req, { path: url.pathname, query: url.searchParams, body: null, kind: 'provider' });
      req.logEntry.provider = name;
      res.on('finish', () => log.status(req, res.statusCode));
      if (req.method !== 'GET') {
        res.writeHead(405).end();
        return;
      }
      const known = name === 'google' ? url.pathname === GOOGLE_PATH : url.pathname === APPLE_PATH || url.pathname === '/landed';
      if (!known) {
        res.writeHead(404).end();
        return;
      }
      handle(req, res, url);
    });
  }

  const servers = [];
  const listen = (server, port) =>
    new Promise((resolve, reject) => {
      server.once('error', reject);
      server.listen(port, host, () => resolve(server.address().port));
    });

  return {
    async listen() {
      const ports = {};
      if (googlePort != null) {
        const s = serve(google, 'google');
        servers.push(s);
        ports.google = await listen(s, googlePort);
      }
      if (applePort != null) {
        const s = serve(apple, 'apple');
        servers.push(s);
        ports.apple = await listen(s, applePort);
      }
      return ports;
    },
    async close() {
      for (const res of parked) res.destroy();
      await Promise.all(servers.map((s) => new Promise((r) => { s.closeAllConnections?.(); s.close(() => r()); })));
    },
  };
}
