// Starts a double on ephemeral ports for one test file and gives small clients for its two ports.
import WebSocket from 'ws';
import { startServiceDouble } from '../src/server.mjs';

export const ALEX = { email: 'alex@example.com', password: 'Password123!' };
export const SAM = { email: 'sam@example.com', password: 'Password123!' };
export const CLIENT = { 'X-Client-Type': 'linux', 'X-Client-Version': '2.17.0', 'X-Client-Surface': 'app' };

export async function startDouble(options = {}) {
  const double = await startServiceDouble({ port: 0, controlPort: 0, ...options });

  async function api(method, path, { token, body, headers = {} } = {}) {
    const res = await fetch(double.apiBase + path, {
      method,
      headers: { 'Content-Type': 'application/json', ...CLIENT, ...(token ? { Authorization: `Bearer ${token}` } : {}), ...headers },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await res.text();
    let json = null;
    try { json = text ? JSON.parse(text) : null; } catch { json = text; }
    return { status: res.status, body: json, headers: res.headers };
  }

  async function control(method, path, body) {
    const res = await fetch(double.controlUrl + path, {
      method, headers: { 'Content-Type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await res.json();
    if (!res.ok) throw new Error(`control ${method} ${path}: ${res.status} ${JSON.stringify(json)}`);
    return json;
  }

  async function signIn(who = ALEX) {
    const r = await api('POST', 'auth/login/', { body: who });
    if (r.status !== 200) throw new Error(`sign-in failed: ${r.status}`);
    return r.body.tokens;
  }

  // A realtime socket that collects what it receives; `next(type)` waits for the next message of a type.
  function socket(token, caps = 'parallel') {
    const ws = new WebSocket(`${double.wsUrl}?token=${token}&caps=${caps}`);
    const inbox = [];
    const waiters = [];
    ws.on('message', (data) => {
      const msg = JSON.parse(data.toString());
      const i = waiters.findIndex((w) => w.type === msg.type);
      if (i >= 0) waiters.splice(i, 1)[0].resolve(msg);
      else inbox.push(msg);
    });
    const opened = new Promise((resolve, reject) => {
      ws.once('open', resolve);
      ws.once('error', reject);
      ws.once('unexpected-response', (_req, res) => reject(new Error(`refused with ${res.statusCode}`)));
    });
    return {
      ws, opened, inbox,
      send: (msg) => ws.send(JSON.stringify(msg)),
      next(type, timeoutMs = 2000) {
        const i = inbox.findIndex((m) => m.type === type);
        if (i >= 0) return Promise.resolve(inbox.splice(i, 1)[0]);
        return new Promise((resolve, reject) => {
          const w = { type, resolve: (m) => { clearTimeout(timer); resolve(m); } };
          const timer = setTimeout(() => { waiters.splice(waiters.indexOf(w), 1); reject(new Error(`no "${type}" message; got ${JSON.stringify(inbox.map((m) => m.type))}`)); }, timeoutMs);
          waiters.push(w);
        });
      },
      close: () => ws.terminate(),
    };
  }

  return { double, api, control, signIn, socket, close: () => double.close() };
}
