// The desktop sign-in in the real shell (WebKitGTK under Xvfb) with the test build's fake providers:
// Google through the real loopback listener, with an opener stand-in first in PATH that notes the
// address and follows it as a browser would (a right and a wrong state, a provider's refusal, a
// provider that hangs while the person cancels and at once tries again); Apple through the real
// in-app window, whose redirect to the web origin the shell reports; and an address that only begins
// like the web origin, which the shell must let through.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, rmSync } from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { describe, it } from 'node:test';
import { poll, root, useShellRig } from './rig.mjs';

const rig = useShellRig();
const opener = path.join(root, 'tests', 'shell-rig', 'opener');
const openedFile = () => path.join(rig.work, 'opened.txt');

const requests = async (query) => (await rig.double.control('GET', `requests?${query}`)).requests;
const setProviders = (modes) => rig.double.control('POST', 'config', { signInProviders: modes });

/** The program on the sign-in page, with the opener stand-in first in its PATH. */
async function signInPage() {
  rmSync(openedFile(), { force: true });
  rmSync(`${openedFile()}.page`, { force: true });
  await rig.start({ env: { PATH: `${opener}:${process.env.PATH}`, QUENLO_OPENED: openedFile() } });
  await rig.waitFor(() => document.querySelector('#email'), 'the sign-in form', 20_000);
}

/** Whether something accepts connections on 127.0.0.1:21849. */
const listenerOpen = () =>
  new Promise((resolve) => {
    const socket = net.connect({ host: '127.0.0.1', port: 21849 });
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  });

const onTrack = () => rig.waitFor(() => location.pathname === '/track', 'the track page', 20_000);

describe('Google in the default browser', () => {
  it('comes back through the real loopback listener, signs in, and the listener is closed afterwards', async () => {
    await signInPage();
    await rig.click('[data-slot="google-sign-in"]');
    const [opened] = await poll(() => existsSync(openedFile()) && readFileSync(openedFile(), 'utf8').trim().split('\n'), 'the opened address', 15_000);
    const address = new URL(opened);
    assert.equal(address.origin + address.pathname, 'http://127.0.0.1:8020/o/oauth2/v2/auth');
    assert.equal(address.searchParams.get('redirect_uri'), 'http://localhost:21849');
    await onTrack();
    const [exchange] = await requests('kind=http&path=auth/google/');
    assert.equal(exchange.body.authorization_code, 'provider-code');
    assert.equal(exchange.body.redirect_uri, 'http://localhost:21849');
    assert.equal(exchange.body.registration_source, 'linux');
    await poll(async () => !(await listenerOpen()), 'the listener to close');
  });

  it('a browser that brings back another state signs nobody in', async () => {
    await setProviders({ google: 'wrong' });
    await signInPage();
    await rig.click('[data-slot="google-sign-in"]');
    await poll(async () => (await requests('kind=provider&path=/o/oauth2/v2/auth')).length === 1, 'the provider asked');
    // the button comes back once the flow has ended
    await rig.waitFor(() => document.querySelector('[data-slot="google-sign-in"]')?.textContent === 'Sign in with Google' && !document.querySelector('[data-slot="google-sign-in"]').hasAttribute('aria-busy'), 'the button back', 15_000);
    assert.deepEqual(await requests('kind=http&path=auth/google/'), []);
    assert.equal(await rig.path(), '/signin');
    await poll(async () => !(await listenerOpen()), 'the listener to close');
  });

  it('a provider\'s refusal ends quietly: the browser tab shows it, escaped, and nobody is signed in', async () => {
    await setProviders({ google: 'error' });
    await signInPage();
    await rig.click('[data-slot="google-sign-in"]');
    const page = await poll(() => existsSync(`${openedFile()}.page`) && readFileSync(`${openedFile()}.page`, 'utf8'), 'the failure page', 15_000);
    assert.ok(page.includes('Authentication failed'), page);
    assert.ok(page.includes('The &lt;b&gt;user&lt;/b&gt; said &quot;no&quot; &amp; left'), page);
    assert.ok(!page.includes('<b>user</b>'), page);
    await rig.waitFor(() => !document.querySelector('[data-slot="google-sign-in"]')?.hasAttribute('aria-busy'), 'the button back', 15_000);
    assert.deepEqual(await requests('kind=http&path=auth/google/'), []);
    assert.equal(await rig.path(), '/signin');
  });

  it('Cancel while the browser hangs, then an immediate retry, signs in through the new listener', async () => {
    await setProviders({ google: 'hang' });
    await signInPage();
    await rig.click('[data-slot="google-sign-in"]');
    await poll(async () => (await requests('kind=provider&path=/o/oauth2/v2/auth')).length === 1, 'the hanging provider asked');
    await setProviders({ google: 'right' });
    await rig.click('[data-slot="google-sign-in"]'); // Cancel
    await rig.waitFor(() => !document.querySelector('[data-slot="google-sign-in"]')?.hasAttribute('aria-busy'), 'the button idle');
    await rig.click('[data-slot="google-sign-in"]'); // at once again
    await onTrack();
    assert.equal((await requests('kind=http&path=auth/google/')).length, 1);
    await poll(async () => !(await listenerOpen()), 'the listener to close');
  });
});

describe('Apple in the in-app window', () => {
  it('the window\'s redirect to the web origin signs in, and its target is never fetched', async () => {
    await signInPage();
    await rig.click('[data-slot="apple-sign-in"]');
    await poll(async () => (await requests('kind=provider&path=/auth/authorize')).length === 1, 'the Apple page loaded in the window', 20_000);
    await onTrack();
    const [exchange] = await requests('kind=http&path=auth/apple/');
    assert.equal(exchange.body.authorization_code, 'provider-code');
    assert.equal(exchange.body.redirect_uri, 'http://127.0.0.1:8000');
    assert.equal(exchange.body.client_id, 'live.quenlo.signin');
    assert.deepEqual((await requests('path=/')).filter((r) => r.query.code), [], 'the redirect target was not loaded');
    await poll(async () => !(await rig.evaluate(() => window.__QUENLO_BRIDGE__.invoke('plugin:window|get_all_windows'))).includes('apple-auth'), 'the window to go');
  });

  it('an address that only begins like the web origin is not taken for the redirect', async () => {
    await setProviders({ apple: 'lookalike' });
    await signInPage();
    await rig.click('[data-slot="apple-sign-in"]');
    // the window went on to the look-alike address, which this test's fake serves
    await poll(async () => (await requests('kind=provider&path=/landed')).length === 1, 'the look-alike address loaded', 20_000);
    assert.deepEqual(await requests('kind=http&path=auth/apple/'), []);
    assert.equal(await rig.path(), '/signin');
    const labels = await rig.evaluate(() => window.__QUENLO_BRIDGE__.invoke('plugin:window|get_all_windows'));
    assert.ok(labels.includes('apple-auth'), 'the window stays open');
    // Cancel ends it (pressed in the page: the sign-in window lies over the button)
    await rig.evaluate(() => document.querySelector('[data-slot="apple-sign-in"]').click());
    await poll(async () => !(await rig.evaluate(() => window.__QUENLO_BRIDGE__.invoke('plugin:window|get_all_windows'))).includes('apple-auth'), 'the window to go');
  });
});
