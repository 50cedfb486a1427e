import { after, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { ALEX, startDouble } from './helpers.mjs';

const d = await startDouble();
after(() => d.close());
beforeEach(() => d.control('POST', '/reset'));

const expOf = (access) => JSON.parse(Buffer.from(access.split('.')[1], 'base64url').toString()).exp;

describe('sign-in', () => {
  test('refuses missing fields with field errors and a wrong password with 401', async () => {
    const missing = await d.api('POST', 'auth/login/', { body: {} });
    assert.equal(missing.status, 400);
    assert.deepEqual(missing.body, { email: ['This field is required.'], password: ['This field is required.'] });
    const wrong = await d.api('POST', 'auth/login/', { body: { ...ALEX, password: 'nope' } });
    assert.equal(wrong.status, 401);
    assert.equal(wrong.body.detail, 'Invalid email or password.');
  });

  test('answers tokens and the profile, and the access token works', async () => {
    const r = await d.api('POST', 'auth/login/', { body: ALEX });
    assert.equal(r.status, 200);
    const { access, refresh } = r.body.tokens;
    assert.equal(access.split('.').length, 3);
    assert.ok(expOf(access) * 1000 > Date.now());
    assert.ok(refresh);
    assert.equal(r.body.user.email, ALEX.email);
    for (const key of ['timezone', 'use_categories', 'pomodoro_focus_duration', 'pomodoro_sound_extra_time']) assert.ok(key in r.body.user, key);
    const profile = await d.api('GET', 'auth/profile/', { token: access });
    assert.equal(profile.status, 200);
    assert.equal(profile.body.user.id, r.body.user.id);
  });

  test('signup validates and creates an account that can sign in', async () => {
    const bad = await d.api('POST', 'auth/signup/', { body: { email: ALEX.email, password: 'short', password_confirm: 'other' } });
    assert.equal(bad.status, 400);
    assert.deepEqual(Object.keys(bad.body).sort(), ['email', 'password', 'password_confirm']);
    const ok = await d.api('POST', 'auth/signup/', {
      body: { email: 'new@example.com', password: 'longenough1', password_confirm: 'longenough1', turnstile_token: '', timezone: 'Europe/Berlin', registration_source: 'linux' },
    });
    assert.equal(ok.status, 201);
    assert.equal(ok.body.user.timezone, 'Europe/Berlin');
    assert.equal(ok.body.user.is_email_verified, false);
    const { mail } = await d.control('GET', '/outbox');
    const link = mail.find((m) => m.to === 'new@example.com' && m.kind === 'verify-email');
    const verified = await d.api('POST', 'auth/verify-email/', { body: { token: link.token } });
    assert.equal(verified.body.user.is_email_verified, true);
  });
});

describe('expired access and refresh', () => {
  test('an expired access token gets 401; the refresh gives a working one', async () => {
    const tokens = await d.signIn();
    await d.control('POST', '/tokens/expire', { email: ALEX.email });
    const refused = await d.api('GET', 'activities/', { token: tokens.access });
    assert.equal(refused.status, 401);
    assert.equal(refused.body.code, 'token_not_valid');

    const refreshed = await d.api('POST', 'token/refresh/', { body: { refresh: tokens.refresh } });
    assert.equal(refreshed.status, 200);
    assert.ok(refreshed.body.access && refreshed.body.access !== tokens.access);
    const again = await d.api('GET', 'activities/', { token: refreshed.body.access });
    assert.equal(again.status, 200);
    const log = await d.control('GET', '/requests?path=token/refresh/');
    assert.equal(log.requests.length, 1);
    assert.equal(log.requests[0].headers.authorization, undefined);
  });

  test('short access lifetimes, rotation, and refusal of unknown refresh tokens', async () => {
    await d.control('POST', '/config', { accessTtlSeconds: 1, refreshRotation: 'rotate' });
    const tokens = await d.signIn();
    assert.ok(expOf(tokens.access) - Date.now() / 1000 <= 1.5);
    await d.control('POST', '/clock', { advance_ms: 2000 });
    assert.equal((await d.api('GET', 'tags/', { token: tokens.access })).status, 401);

    const first = await d.api('POST', 'token/refresh/', { body: { refresh: tokens.refresh } });
    assert.equal(first.status, 200);
    assert.ok(first.body.refresh);
    const reused = await d.api('POST', 'token/refresh/', { body: { refresh: tokens.refresh } });
    assert.equal(reused.status, 401);
    assert.equal((await d.api('POST', 'token/refresh/', { body: {} })).status, 400);

    await d.control('POST', '/config', { refreshRotation: 'none' });
    const accessOnly = await d.api('POST', 'token/refresh/', { body: { refresh: first.body.refresh } });
    assert.deepEqual(Object.keys(accessOnly.body), ['access']);
  });

  test('a request without a token is refused; logout ends the refresh token', async () => {
    assert.equal((await d.api('GET', 'auth/profile/')).status, 401);
    const tokens = await d.signIn();
    await d.api('POST', 'auth/logout/', { token: tokens.access, body: { refresh: tokens.refresh } });
    assert.equal((await d.api('POST', 'token/refresh/', { body: { refresh: tokens.refresh } })).status, 401);
  });
});

describe('profile', () => {
  test('a change is validated, answered whole and announced on the channel', async () => {
    const tokens = await d.signIn();
    const sock = d.socket(tokens.access);
    await sock.opened;
    const bad = await d.api('PATCH', 'auth/profile/', { token: tokens.access, body: { pomodoro_focus_duration: 500 } });
    assert.equal(bad.status, 400);
    assert.ok(bad.body.pomodoro_focus_duration[0].includes('between 1 and 120'));
    const ok = await d.api('PATCH', 'auth/profile/', { token: tokens.access, body: { parallel_tracking_enabled: true } });
    assert.equal(ok.body.user.parallel_tracking_enabled, true);
    const msg = await sock.next('profile_changed');
    assert.equal(msg.user.parallel_tracking_enabled, true);
    sock.close();
  });
});

describe('version gates', () => {
  test('an old client version gets 426 on the API but not on the version checks', async () => {
    await d.control('POST', '/config', { minClientVersion: '3.0.0' });
    const refused = await d.api('POST', 'auth/login/', { body: ALEX });
    assert.equal(refused.status, 426);
    assert.ok(refused.body.detail);
    const policy = await d.api('GET', 'version-policy/');
    assert.equal(policy.status, 200);
    assert.equal(policy.body.linux.recommended_version, '2.17.0');
    assert.equal((await d.api('GET', 'desktop-version/')).body.linux.download_url.startsWith('https://'), true);
  });
});
