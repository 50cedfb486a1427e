import { after, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { ALEX, startDouble } from './helpers.mjs';

const d = await startDouble();
after(() => d.close());
beforeEach(() => d.control('POST', '/reset'));

const probe = () => fetch(d.double.apiBase).then((r) => r.status, (e) => e.cause?.code ?? e.message);

describe('network switch', () => {
  test('reset and refuse modes fail requests and sockets until the network is up again', async () => {
    const { access } = await d.signIn();
    const s = d.socket(access);
    await s.opened;
    const closed = new Promise((r) => s.ws.once('close', r));
    await d.control('POST', '/network/down', { mode: 'reset' });
    await closed;
    assert.equal(typeof await probe(), 'string');
    await d.control('POST', '/network/down', { mode: 'refuse' });
    assert.equal(await probe(), 'ECONNREFUSED');
    await d.control('POST', '/network/up');
    assert.equal(await probe(), 200);
  });

  test('hang mode accepts connections and never answers', async () => {
    await d.control('POST', '/network/down', { mode: 'hang' });
    const pending = fetch(d.double.apiBase).then(() => 'answered', () => 'dropped');
    await new Promise((r) => setTimeout(r, 200));
    await d.control('POST', '/network/up');
    assert.equal(await pending, 'dropped');
    assert.equal(await probe(), 200);
  });
});

describe('delays and forced answers', () => {
  test('a delayed path answers after an undelayed one sent later', async () => {
    await d.control('POST', '/delays', { path: 'version-policy/', ms: 400, times: 1 });
    const order = [];
    const slow = fetch(`${d.double.apiBase}version-policy/`).then(() => order.push('slow'));
    await new Promise((r) => setTimeout(r, 50));
    const fast = fetch(`${d.double.apiBase}desktop-version/`).then(() => order.push('fast'));
    await Promise.all([slow, fast]);
    assert.deepEqual(order, ['fast', 'slow']);
    assert.deepEqual((await d.control('GET', '/delays')).delays, []);
  });

  test('a forced answer is given the set number of times for its method and path, then the real one', async () => {
    await d.control('POST', '/forced', {
      method: 'POST', path: 'auth/login/', status: 429, times: 2,
      body: { code: 'rate_limited', detail: 'Slow down.', retry_after_seconds: 7 }, headers: { 'Retry-After': '7' },
    });
    await d.control('POST', '/forced', { path: 'time-tracking/*', status: 503, body: { detail: 'Down for maintenance.' } });
    const statuses = [];
    for (let i = 0; i < 3; i++) statuses.push((await d.api('POST', 'auth/login/', { body: ALEX })));
    assert.deepEqual(statuses.map((r) => r.status), [429, 429, 200]);
    assert.equal(statuses[0].headers.get('retry-after'), '7');
    assert.equal(statuses[0].body.code, 'rate_limited');
    const { access } = statuses[2].body.tokens;
    assert.equal((await d.api('GET', 'time-tracking/running/', { token: access })).status, 503);
    assert.equal((await d.api('GET', 'tags/', { token: access })).status, 200);
    await d.control('DELETE', '/forced');
    assert.equal((await d.api('GET', 'time-tracking/running/', { token: access })).status, 200);
  });
});

describe('request log, push and state', () => {
  test('the log records method, path, query, headers and body, and can be cleared', async () => {
    const { access } = await d.signIn();
    await d.api('PATCH', 'auth/profile/', { token: access, body: { notes_enabled: false } });
    await d.api('GET', 'statistics/?group_by=activity&period_type=week&tag=1&tag=2', { token: access });
    const { requests } = await d.control('GET', '/requests?path=auth/profile/&method=PATCH');
    assert.equal(requests.length, 1);
    assert.deepEqual(requests[0].body, { notes_enabled: false });
    assert.equal(requests[0].headers.authorization, `Bearer ${access}`);
    assert.equal(requests[0].headers['x-client-version'], '2.17.0');
    assert.equal(requests[0].status, 200);
    assert.ok(Date.parse(requests[0].time));
    const stats = await d.control('GET', '/requests?path=statistics/');
    assert.deepEqual(stats.requests[0].query, { group_by: 'activity', period_type: 'week', tag: ['1', '2'] });
    await d.control('DELETE', '/requests');
    assert.deepEqual((await d.control('GET', '/requests')).requests, []);
  });

  test('a pushed message reaches only the sockets of the named user', async () => {
    const alex = await d.signIn();
    const sam = await d.signIn({ email: 'sam@example.com', password: 'Password123!' });
    const a = d.socket(alex.access);
    const b = d.socket(sam.access);
    await Promise.all([a.opened, b.opened]);
    const r = await d.control('POST', '/ws/push', { email: ALEX.email, message: { type: 'structure_changed', what: 'categories' } });
    assert.equal(r.delivered, 1);
    assert.equal((await a.next('structure_changed')).what, 'categories');
    assert.equal(b.inbox.length, 0);
    a.close();
    b.close();
  });

  test('reset brings the seed back', async () => {
    const { access } = await d.signIn();
    await d.api('DELETE', 'categories/1/?force=true', { token: access });
    assert.equal((await d.api('GET', 'categories/', { token: access })).body.length, 2);
    await d.control('POST', '/reset');
    const fresh = await d.signIn();
    assert.equal((await d.api('GET', 'categories/', { token: fresh.access })).body.length, 3);
    await d.control('POST', '/seed', { name: 'empty' });
    const empty = await d.signIn();
    assert.deepEqual((await d.api('GET', 'activities/', { token: empty.access })).body, []);
  });
});
