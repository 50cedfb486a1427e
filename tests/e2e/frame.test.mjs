// The app frame in the browser: theme, sidebar, toasts, and the policy on every exported page.
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { describe, it } from 'node:test';
import { root, signIn, useRig, waitForPath } from './harness.mjs';

const rig = useRig();

const rootState = (page) =>
  page.evaluate(() => ({
    dark: document.documentElement.classList.contains('dark'),
    light: document.documentElement.classList.contains('light'),
    scheme: document.documentElement.style.colorScheme,
    themeColour: document.querySelector('meta[name="theme-color"]')?.getAttribute('content') ?? null,
  }));

async function signedIn(options) {
  const tab = await rig.page(options);
  await signIn(tab.page);
  await waitForPath(tab.page, '/track');
  await tab.page.getByRole('navigation', { name: 'Main' }).waitFor();
  return tab;
}

describe('theme', () => {
  it('follows the system colour scheme without a reload', async () => {
    const tab = await rig.page({ colorScheme: 'dark' });
    await tab.page.goto('/signin');
    await tab.page.getByRole('heading', { name: 'Sign In' }).waitFor();
    await tab.page.waitForFunction(() => document.querySelector('meta[name="theme-color"]'));
    assert.deepEqual(await rootState(tab.page), { dark: true, light: false, scheme: 'dark', themeColour: '#1a1a2e' });

    await tab.page.emulateMedia({ colorScheme: 'light' });
    await tab.page.waitForFunction(() => document.documentElement.classList.contains('light'));
    assert.deepEqual(await rootState(tab.page), { dark: false, light: true, scheme: 'light', themeColour: '#f9f9f9' });
    assert.deepEqual(tab.violations, []);
  });

  it('the sidebar switch stores the choice, keeps it over a reload and the other window follows', async () => {
    const tab = await signedIn({ colorScheme: 'light' });
    const other = await tab.context.newPage();
    await other.goto('/track');
    await other.getByRole('navigation', { name: 'Main' }).waitFor();

    await tab.page.getByRole('button', { name: 'Toggle theme' }).click();
    await tab.page.waitForFunction(() => document.documentElement.classList.contains('dark'));
    assert.equal(await tab.page.evaluate(() => localStorage.getItem('theme')), 'dark');
    await other.waitForFunction(() => document.documentElement.classList.contains('dark'));

    await tab.page.reload();
    await tab.page.getByRole('navigation', { name: 'Main' }).waitFor();
    assert.equal((await rootState(tab.page)).dark, true, 'dark from the first paint on, system light');
    assert.deepEqual(tab.violations, []);
  });
});

describe('sidebar', () => {
  it('shows the five routes to a signed-in user only, marks the current one, and dims service routes offline', async () => {
    const out = await rig.page();
    await out.page.goto('/signin');
    await out.page.getByRole('heading', { name: 'Sign In' }).waitFor();
    assert.equal(await out.page.getByRole('navigation', { name: 'Main' }).count(), 0);

    const tab = await signedIn();
    const nav = tab.page.getByRole('navigation', { name: 'Main' });
    const links = await nav.getByRole('link').evaluateAll((els) =>
      els.map((a) => [a.getAttribute('aria-label'), a.getAttribute('href')]).filter(([label]) => label !== 'Quenlo'),
    );
    assert.deepEqual(links, [
      ['Track', '/track'],
      ['History', '/history'],
      ['Statistics', '/statistics'],
      ['Settings', '/settings'],
      ['Profile', '/profile'],
    ]);
    assert.equal(await nav.getByRole('link', { name: 'Track' }).getAttribute('aria-current'), 'page');

    await nav.getByRole('link', { name: 'Settings' }).hover();
    await tab.page.getByRole('tooltip').filter({ hasText: /^Settings$/ }).waitFor();

    await rig.double.control('POST', 'network/down', { mode: 'reset' });
    try {
      await tab.page.reload();
      const history = tab.page.getByRole('navigation', { name: 'Main' }).getByRole('link', { name: 'History' });
      await tab.page.waitForFunction(
        () => document.querySelector('nav a[aria-label="History"]')?.getAttribute('aria-disabled') === 'true',
        null,
        { timeout: 15_000 },
      );
      assert.equal(await history.getAttribute('href'), '/history', 'still a link');
      await history.hover();
      await tab.page.getByRole('tooltip').filter({ hasText: 'History — not available offline' }).waitFor();
      assert.equal(
        await tab.page.locator('nav a[aria-label="Settings"]').getAttribute('aria-disabled'),
        null,
        'settings stay available',
      );
    } finally {
      await rig.double.control('POST', 'network/up', {});
    }
  });
});

describe('errors', () => {
  it('a stale chunk reloads the window once; the next one within 10 minutes is left alone', async () => {
    const tab = await rig.page();
    await tab.page.goto('/signin');
    // The form is drawn before the page's code runs; the button turns enabled once it runs.
    const ready = () => tab.page.waitForFunction(() => document.querySelector('button[type="submit"]')?.disabled === false);
    await ready();
    const logged = [];
    tab.page.on('console', (message) => logged.push(message.text()));
    const staleRejection = () =>
      tab.page.evaluate(() => {
        const error = new Error('Failed to load chunk /_next/static/chunks/gone.js from module 42');
        error.name = 'ChunkLoadError';
        void Promise.reject(error);
      });

    const reloaded = tab.page.waitForEvent('load');
    await staleRejection();
    await reloaded;
    const mark = await tab.page.evaluate(() => sessionStorage.getItem('qn-stale-bundle-reload'));
    assert.ok(Number(mark) > 0, `reload mark stored: ${mark}`);

    await ready();
    await staleRejection();
    for (let i = 0; i < 100 && !logged.some((t) => t.startsWith('Unhandled promise rejection:')); i++) {
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    assert.ok(logged.some((t) => t.startsWith('Unhandled promise rejection:')), 'second one logged, not reloaded');
    assert.equal(await tab.page.evaluate(() => sessionStorage.getItem('qn-stale-bundle-reload')), mark);
  });
});

describe('toasts', () => {
  it('a rate-limited read shows the notice as an error toast for its wait', async () => {
    const tab = await signedIn();
    await rig.double.control('POST', 'forced', {
      method: 'GET',
      path: 'auth/profile/',
      status: 429,
      body: { code: 'rate_limited', retry_after_seconds: 2, detail: 'Slow down.' },
      times: 1,
    });
    await tab.page.reload();
    const toast = tab.page
      .getByRole('alert')
      .filter({ hasText: 'Too many requests in a short time, so some data could not be loaded. It will be back in 2 seconds.' });
    await toast.waitFor();
    assert.equal(await toast.getAttribute('data-variant'), 'error');
    await toast.waitFor({ state: 'detached', timeout: 10_000 });
  });
});

describe('policy', () => {
  // Every page of the export, nested ones included, as the shell would serve it; the start page is
  // loaded as "/".
  const pages = readdirSync(path.join(root, 'web', 'out'), { recursive: true })
    .map((name) => String(name).split(path.sep).join('/'))
    .filter((name) => name.endsWith('.html') && !name.startsWith('_next/'))
    .map((name) => (name === 'index.html' ? '/' : `/${name.slice(0, -'.html'.length).replace(/\/index$/, '')}`))
    .sort();

  it("admits the sign-up check's host to script-src and frame-src only when the build has a site key", async () => {
    const { common, profiles } = JSON.parse(readFileSync(path.join(root, 'context', 'settings.json'), 'utf8'));
    const settings = { ...common, ...profiles[process.env.QUENLO_PROFILE ?? 'local'] };
    const policy = (await fetch(`${rig.origin}/signup`)).headers.get('content-security-policy') ?? '';
    const sources = (name) =>
      policy
        .split(';')
        .map((d) => d.trim().split(/\s+/))
        .find(([directive]) => directive === name)
        ?.slice(1) ?? [];
    const host = `https://${settings.turnstileHost}`;
    const keyed = settings.turnstileSiteKey !== '';
    assert.ok(sources('script-src').includes("'self'") && sources('frame-src').length > 0, policy);
    assert.equal(sources('script-src').includes(host), keyed);
    assert.equal(sources('frame-src').includes(host), keyed);
  });

  it('the watch sees a violation: an inline script the policy does not list is refused', async () => {
    const tab = await rig.page();
    await tab.page.goto('/signin', { waitUntil: 'networkidle' });
    await tab.page.evaluate(() => {
      const script = document.createElement('script');
      script.textContent = 'window.__ranUnlisted = true;';
      document.head.appendChild(script);
    });
    // The report travels from the page to this process: wait for it.
    for (let i = 0; i < 100 && tab.violations.length === 0; i++) await new Promise((resolve) => setTimeout(resolve, 20));
    assert.equal(await tab.page.evaluate(() => window.__ranUnlisted ?? false), false);
    assert.equal(tab.violations.length, 1);
    assert.match(tab.violations[0].directive, /^script-src/);
    await tab.context.close();
  });

  it('no exported page breaks the Content-Security-Policy, signed out or in', async () => {
    assert.ok(pages.includes('/signin') && pages.includes('/track'), `pages found: ${pages}`);
    for (const signedInFirst of [false, true]) {
      const tab = signedInFirst ? await signedIn() : await rig.page();
      for (const route of pages) {
        await tab.page.goto(route, { waitUntil: 'networkidle' });
      }
      assert.deepEqual(tab.violations, [], `violations ${signedInFirst ? 'signed in' : 'signed out'}`);
      assert.deepEqual(tab.errors, []);
      await tab.context.close();
    }
  });
});
