// Sign-in with Google and Apple on the sign-in and sign-up pages, in the real export against the
// double and its fake providers, with a bridge that answers like the shell (providerBridge.mjs). The
// Node side plays the browser and the in-app window: it follows the authorization address to the fake
// provider and brings its redirect back as the shell would.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { useRig, waitFor, waitForPath } from './harness.mjs';
import { installProviderBridge } from './providerBridge.mjs';

const rig = useRig();

async function signInPage(route = '/signin') {
  const tab = await rig.page({ bridge: installProviderBridge });
  const console_ = [];
  tab.page.on('console', (m) => console_.push(m.text()));
  await tab.page.goto(route);
  return { ...tab, console: console_ };
}

const calls = (page, command) => page.evaluate((c) => window.__qnShell.calls.filter((x) => x.command === c).map((x) => x.args), command);
const signInCommands = ['start_oauth_server', 'open_url', 'wait_for_oauth_callback', 'cancel_oauth_wait', 'open_oauth_webview'];
/** The sign-in commands the page called, in order. */
const commands = (page) => page.evaluate((names) => window.__qnShell.calls.map((c) => c.command).filter((c) => names.includes(c)), signInCommands);
const setProviders = (modes) => rig.double.control('POST', 'config', { signInProviders: modes });

/** The address the page opened in the browser, once it has (the n-th one). */
async function openedAddress(page, n = 0) {
  return new URL(await waitFor(async () => (await calls(page, 'open_url'))[n]?.url, 'the authorization address'));
}

/** Follows the address to the fake Google and gives what its redirect brings to the loopback listener. */
async function followGoogle(address) {
  const answer = await fetch(address, { redirect: 'manual' });
  assert.equal(answer.status, 302);
  const target = new URL(answer.headers.get('location'));
  return { code: target.searchParams.get('code') ?? '', redirect_uri: target.origin, state: target.searchParams.get('state') ?? '' };
}

async function answerWait(page, value) {
  await waitFor(() => page.evaluate(() => window.__qnShell.pendingWaits() > 0), 'a pending wait');
  await page.evaluate((v) => window.__qnShell.answerWait({ value: v }), value);
}

const exchanges = async (path) => (await rig.double.control('GET', `requests?kind=http&path=${path}`)).requests;

describe('Google', () => {
  it('with the right state signs in, lands on /track and closes the listener', async () => {
    const { page, violations } = await signInPage();
    await page.getByRole('button', { name: 'Sign in with Google' }).click();
    await page.getByRole('button', { name: 'Cancel' }).waitFor();
    const address = await openedAddress(page);
    assert.equal(address.origin + address.pathname, 'http://127.0.0.1:8020/o/oauth2/v2/auth');
    assert.deepEqual([...address.searchParams.keys()], ['client_id', 'redirect_uri', 'response_type', 'scope', 'prompt', 'access_type', 'state']);
    assert.equal(address.searchParams.get('redirect_uri'), 'http://localhost:21849');
    assert.match(address.searchParams.get('state'), /^[0-9a-f]{32}$/);
    await answerWait(page, await followGoogle(address));
    await waitForPath(page, '/track');
    const [exchange] = await exchanges('auth/google/');
    assert.equal(exchange.body.authorization_code, 'provider-code');
    assert.equal(exchange.body.redirect_uri, 'http://localhost:21849');
    assert.equal(exchange.body.registration_source, 'linux');
    assert.ok(exchange.body.timezone);
    assert.deepEqual(await commands(page), ['start_oauth_server', 'open_url', 'wait_for_oauth_callback', 'cancel_oauth_wait']);
    assert.deepEqual(
      JSON.parse(await page.evaluate(() => localStorage.getItem('social_account'))),
      { provider: 'google', name: 'Alex Example' },
    );
    assert.deepEqual(violations, []);
  });

  it('with a wrong or missing state makes no exchange and says why', async () => {
    for (const mode of ['wrong', 'missing']) {
      await setProviders({ google: mode });
      const { page, console: lines } = await signInPage();
      await page.getByRole('button', { name: 'Sign in with Google' }).click();
      await answerWait(page, await followGoogle(await openedAddress(page)));
      await page.getByRole('button', { name: 'Sign in with Google' }).waitFor();
      await waitFor(() => lines.some((l) => l.includes('Google sign-in was answered by something else — please try again')), `the text (${mode})`);
      assert.deepEqual(await exchanges('auth/google/'), [], mode);
      assert.equal(new URL(page.url()).pathname, '/signin');
      assert.equal((await commands(page)).at(-1), 'cancel_oauth_wait');
    }
  });

  it('Cancel then an immediate retry signs in: the first flow\'s late end leaves the new listener alone', async () => {
    const { page } = await signInPage('/signup');
    await page.getByRole('button', { name: 'Sign up with Google' }).click();
    const first = await openedAddress(page, 0);
    await page.getByRole('button', { name: 'Cancel' }).click();
    await page.getByRole('button', { name: 'Sign up with Google' }).click();
    const second = await openedAddress(page, 1);
    assert.notEqual(second.searchParams.get('state'), first.searchParams.get('state'));
    // the first wait fails 150 ms after the cancel, while the second one waits
    await new Promise((r) => setTimeout(r, 400));
    assert.equal(await page.evaluate(() => window.__qnShell.pendingWaits()), 1);
    await answerWait(page, await followGoogle(second));
    await waitForPath(page, '/track');
    assert.equal((await exchanges('auth/google/')).length, 1);
    assert.deepEqual(await commands(page), [
      'start_oauth_server', 'open_url', 'wait_for_oauth_callback', 'cancel_oauth_wait',
      'start_oauth_server', 'open_url', 'wait_for_oauth_callback', 'cancel_oauth_wait',
    ]);
  });

  it('a refused code shows the service\'s message in the banner', async () => {
    await setProviders({ code: 'invalid' });
    const { page } = await signInPage();
    await page.getByRole('button', { name: 'Sign in with Google' }).click();
    await answerWait(page, await followGoogle(await openedAddress(page)));
    await page.getByRole('alert').filter({ hasText: 'Google sign-in failed: the code is invalid or expired.' }).waitFor();
    assert.equal(new URL(page.url()).pathname, '/signin');
  });
});

describe('Apple', () => {
  /** The window the page asked for, and where the fake Apple page would take it. */
  async function appleWindow(page) {
    const [args] = await waitFor(async () => {
      const opened = await calls(page, 'open_oauth_webview');
      return opened.length ? opened : null;
    }, 'the in-app window');
    const text = await (await fetch(args.url)).text();
    const target = /location\.assign\("([^"]+)"\)/.exec(text)?.[1];
    assert.ok(target, 'the fake page moves on');
    return { args, target };
  }

  it('with a code signs in through the window\'s redirect', async () => {
    const { page } = await signInPage();
    await page.getByRole('button', { name: 'Sign in with Apple' }).click();
    const { args, target } = await appleWindow(page);
    assert.deepEqual({ ...args, url: undefined }, { url: undefined, redirectPrefix: 'http://127.0.0.1:8000/', label: 'apple-auth', title: 'Sign in with Apple' });
    const url = new URL(args.url);
    assert.equal(url.origin + url.pathname, 'http://127.0.0.1:8021/auth/authorize');
    assert.match(url.searchParams.get('state'), /^[0-9a-f]{32}$/);
    assert.ok(target.startsWith(args.redirectPrefix), 'the shell would report this navigation');
    await page.evaluate((t) => window.__qnShell.emit('oauth-webview-callback', t), target);
    await waitForPath(page, '/track');
    const [exchange] = await exchanges('auth/apple/');
    assert.deepEqual(
      { code: exchange.body.authorization_code, redirect: exchange.body.redirect_uri, client: exchange.body.client_id },
      { code: 'provider-code', redirect: 'http://127.0.0.1:8000', client: 'live.quenlo.signin' },
    );
    assert.deepEqual(await page.evaluate(() => window.__qnShell.windows()), ['main']);
  });

  it('with an error ends without an exchange, silently when the person cancelled', async () => {
    for (const [mode, logged] of [['error', null], ['denied', 'Apple sign-in error: access_denied']]) {
      await setProviders({ apple: mode });
      const { page, console: lines } = await signInPage();
      await page.getByRole('button', { name: 'Sign in with Apple' }).click();
      const { target } = await appleWindow(page);
      await page.evaluate((t) => window.__qnShell.emit('oauth-webview-callback', t), target);
      await page.getByRole('button', { name: 'Sign in with Apple' }).waitFor();
      if (logged) await waitFor(() => lines.some((l) => l.includes(logged)), logged);
      else assert.deepEqual(lines.filter((l) => l.includes('Apple Sign-In Error')), []);
      assert.deepEqual(await exchanges('auth/apple/'), [], mode);
    }
  });

  it('a closed window ends the flow quietly, and the next one signs in', async () => {
    const { page, console: lines } = await signInPage('/signup');
    await page.getByRole('button', { name: 'Sign up with Apple' }).click();
    await appleWindow(page);
    await waitFor(() => page.evaluate(() => window.__qnShell.listeners('quenlo://close-requested', 'apple-auth') > 0), 'the close listener');
    await page.evaluate(() => window.__qnShell.emit('quenlo://close-requested', null, 'apple-auth'));
    await page.getByRole('button', { name: 'Sign up with Apple' }).waitFor();
    await waitFor(async () => (await page.evaluate(() => window.__qnShell.windows())).length === 1, 'the window to go');
    assert.deepEqual(lines.filter((l) => l.includes('Sign-In Error')), []);
    assert.equal(await page.evaluate(() => window.__qnShell.listeners('oauth-webview-callback')), 0);
    await page.getByRole('button', { name: 'Sign up with Apple' }).click();
    await waitFor(async () => (await calls(page, 'open_oauth_webview')).length === 2, 'a second window');
    const second = (await calls(page, 'open_oauth_webview'))[1];
    const target = /location\.assign\("([^"]+)"\)/.exec(await (await fetch(second.url)).text())[1];
    await page.evaluate((t) => window.__qnShell.emit('oauth-webview-callback', t), target);
    await waitForPath(page, '/track');
    assert.equal((await exchanges('auth/apple/')).length, 1);
  });
});
