// The fake sign-in providers of test builds, and the social sign-ins they lead to.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { startDouble } from './helpers.mjs';
import { errorDescription } from '../src/providers.mjs';

let d;
let google;
let apple;
before(async () => {
  d = await startDouble({ googlePort: 0, applePort: 0 });
  google = `http://127.0.0.1:${d.double.providerPorts.google}`;
  apple = `http://127.0.0.1:${d.double.providerPorts.apple}`;
});
after(() => d.close());
beforeEach(() => d.control('POST', '/reset', {}));

const state = '0123456789abcdef0123456789abcdef';
const authorize = (query) =>
  fetch(`${google}/o/oauth2/v2/auth?${new URLSearchParams({ client_id: 'c', redirect_uri: 'http://localhost:21849', response_type: 'code', state, ...query })}`, { redirect: 'manual' });

describe('fake Google', () => {
  it('redirects to the loopback address as the mode says, and logs the request', async () => {
    const cases = [
      ['right', { code: 'provider-code', state }],
      ['wrong', { code: 'provider-code', state: 'fffffffffffffff0fffffffffffffff0' }],
      ['missing', { code: 'provider-code' }],
      ['error', { error: 'access_denied', error_description: errorDescription }],
      ['nocode', { state }],
    ];
    for (const [mode, query] of cases) {
      await d.control('POST', '/config', { signInProviders: { google: mode } });
      const res = await authorize();
      assert.equal(res.status, 302, mode);
      const target = new URL(res.headers.get('location'));
      assert.equal(target.origin, 'http://localhost:21849', mode);
      assert.deepEqual(Object.fromEntries(target.searchParams), query, mode);
    }
    const { requests } = await d.control('GET', '/requests?kind=provider');
    assert.equal(requests.length, cases.length);
    assert.equal(requests[0].path, '/o/oauth2/v2/auth');
    assert.equal(requests[0].query.state, state);
  });

  it('refuses a redirect address that is not the loopback one, and hangs when told to', async () => {
    assert.equal((await authorize({ redirect_uri: 'https://evil.example/' })).status, 400);
    await d.control('POST', '/config', { signInProviders: { google: 'hang' } });
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), 300);
    await assert.rejects(fetch(`${google}/o/oauth2/v2/auth?client_id=c&redirect_uri=http://localhost:1`, { signal: controller.signal }), { name: 'AbortError' });
    clearTimeout(timer);
  });
});

describe('fake Apple', () => {
  const page = async (query = {}) => {
    const res = await fetch(`${apple}/auth/authorize?${new URLSearchParams({ client_id: 'live.quenlo.signin', redirect_uri: 'http://127.0.0.1:8000', response_type: 'code', response_mode: 'query', state, ...query })}`);
    const text = await res.text();
    return { status: res.status, target: /location\.assign\("([^"]+)"\)/.exec(text)?.[1] };
  };

  it('moves on to the web origin with a code, an error, or to an address that only begins like it', async () => {
    for (const [mode, target] of [
      ['code', `http://127.0.0.1:8000/?code=provider-code&state=${state}`],
      ['error', `http://127.0.0.1:8000/?error=user_cancelled_authorize&state=${state}`],
      ['denied', `http://127.0.0.1:8000/?error=access_denied&state=${state}`],
      ['lookalike', `http://127.0.0.1:8000@127.0.0.1:${d.double.providerPorts.apple}/landed?code=provider-code&state=${state}`],
    ]) {
      await d.control('POST', '/config', { signInProviders: { apple: mode } });
      assert.deepEqual(await page(), { status: 200, target }, mode);
    }
    assert.equal((await page({ response_mode: 'form_post' })).status, 400);
    assert.equal((await fetch(`${apple}/landed?code=x`)).status, 200);
  });
});

describe('social sign-in', () => {
  it('signs in with a provider code, and Apple needs the services id', async () => {
    const body = { authorization_code: 'provider-code', redirect_uri: 'http://localhost:21849', timezone: 'UTC', registration_source: 'linux' };
    const g = await d.api('POST', 'auth/google/', { body });
    assert.equal(g.status, 200);
    assert.equal(g.body.user.email, 'alex@example.com');
    assert.deepEqual(g.body.social_account, { provider: 'google', name: 'Alex Example' });
    const a = await d.api('POST', 'auth/apple/', { body: { ...body, redirect_uri: 'http://127.0.0.1:8000' } });
    assert.equal(a.status, 400);
    assert.deepEqual(a.body, { client_id: ['This field is required.'] });
    const ok = await d.api('POST', 'auth/apple/', { body: { ...body, redirect_uri: 'http://127.0.0.1:8000', client_id: 'live.quenlo.signin' } });
    assert.equal(ok.status, 200);
    assert.equal(ok.body.social_account.provider, 'apple');
  });
});
