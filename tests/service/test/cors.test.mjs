import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { startDouble } from './helpers.mjs';

const d = await startDouble();
after(() => d.close());

const APP_ORIGIN = 'quenlo://localhost';

test('preflights from the app origin are answered with the client headers allowed', async () => {
  for (const path of ['time-tracking/start/', 'auth/profile/', 'no/such/path/']) {
    const res = await fetch(d.double.apiBase + path, {
      method: 'OPTIONS',
      headers: { Origin: APP_ORIGIN, 'Access-Control-Request-Method': 'PATCH', 'Access-Control-Request-Headers': 'content-type,authorization,x-client-type,x-client-version,x-client-surface' },
    });
    assert.equal(res.status, 204, path);
    assert.equal(res.headers.get('access-control-allow-origin'), APP_ORIGIN);
    const allowed = res.headers.get('access-control-allow-headers').toLowerCase().split(/,\s*/);
    for (const h of ['content-type', 'authorization', 'x-client-type', 'x-client-version', 'x-client-surface']) assert.ok(allowed.includes(h), h);
    assert.match(res.headers.get('access-control-allow-methods'), /PATCH/);
  }
  const log = await d.control('GET', '/requests?kind=preflight');
  assert.equal(log.requests.length, 3);
});

test('answers expose Retry-After and Content-Disposition, also on errors', async () => {
  const { access } = await d.signIn();
  const csv = await fetch(`${d.double.apiBase}export/entries.csv?period_type=week&separator=semicolon`, { headers: { Origin: APP_ORIGIN, Authorization: `Bearer ${access}` } });
  assert.equal(csv.status, 200);
  assert.match(csv.headers.get('content-disposition'), /attachment; filename="quenlo-entries-.*\.csv"/);
  assert.match(await csv.text(), /^Date;Start;End/);
  const missing = await fetch(`${d.double.apiBase}auth/profile/`, { headers: { Origin: APP_ORIGIN } });
  assert.equal(missing.status, 401);
  for (const res of [csv, missing]) {
    assert.equal(res.headers.get('access-control-allow-origin'), APP_ORIGIN);
    const exposed = res.headers.get('access-control-expose-headers').split(/,\s*/);
    assert.deepEqual(exposed.sort(), ['Content-Disposition', 'Retry-After']);
  }
});

test('a rate limit answers 429 with code rate_limited and Retry-After', async () => {
  const { access } = await d.signIn();
  await d.control('POST', '/config', { rateLimit: { limit: 2, windowSeconds: 30 } });
  const answers = [];
  for (let i = 0; i < 3; i++) answers.push(await d.api('GET', 'tags/', { token: access }));
  assert.deepEqual(answers.map((a) => a.status), [200, 200, 429]);
  const limited = answers[2];
  assert.equal(limited.body.code, 'rate_limited');
  assert.ok(limited.body.retry_after_seconds >= 1 && limited.body.retry_after_seconds <= 30);
  assert.equal(limited.headers.get('retry-after'), String(limited.body.retry_after_seconds));
  await d.control('POST', '/config', { rateLimit: null });
});
