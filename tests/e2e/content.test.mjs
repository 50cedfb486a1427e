// The content pages in the browser, against the real export: every page with its title and no
// policy violation, the client-only pages through in-app navigation, the start page for direct
// loads of addresses without a page, the not-found page, the site files, no analytics without a
// key, and a second build of the same commit giving the same table.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { describe, it } from 'node:test';
import { root, signIn, useRig, waitFor, waitForPath } from './harness.mjs';

const rig = useRig();
const settingsFile = JSON.parse(readFileSync(path.join(root, 'context', 'settings.json'), 'utf8'));
const settings = { ...settingsFile.common, ...settingsFile.profiles[process.env.QUENLO_PROFILE ?? 'local'] };
const site = settings.siteName;

const withPage = [
  ['/docs/api', 'Quenlo API reference', 'Quenlo API reference'],
  ['/mcp', 'Connect Claude or ChatGPT to Your Time Tracker', 'Ask Claude or ChatGPT where your time went'],
  ['/time-tracking-api', 'Time Tracking API: Read and Record Your Time', 'A time tracking API for your own time'],
  ['/wear-os', 'Wear OS Time Tracker: Track From Your Wrist (2026)', 'Time tracker for Wear OS'],
  ['/apple-watch', 'Apple Watch Time Tracker: Track From Your Wrist (2026)', 'Time tracker for Apple Watch'],
  ['/garmin', 'Garmin Time Tracker App: Track From Your Wrist', 'Time tracker for Garmin'],
  ['/zepp-os', 'Zepp OS Time Tracker for Amazfit: Track From Your Wrist', 'Time tracker for Zepp OS'],
];
const clientOnly = [
  ['Terms', '/terms', `Terms of Service | ${site}`, 'Terms of Service'],
  ['Privacy', '/privacy', `Privacy Policy | ${site}`, 'Privacy Policy'],
  ['Roadmap', '/roadmap', `Roadmap | ${site}`, 'Roadmap'],
  ['Contact', '/contacts', `Contact Us | ${site}`, 'Contact Us'],
];

// The last commit's time, which dates the build.
const commitTime = () =>
  new Date(Number(execFileSync('git', ['log', '-1', '--format=%ct'], { cwd: root, encoding: 'utf8' }).trim()) * 1000).toISOString();

const h1 = (page, name) => page.getByRole('heading', { level: 1, name, exact: true });

describe('content pages', () => {
  it('each page with a page file loads with its title, header and footer, without a policy violation', async () => {
    const tab = await rig.page();
    for (const [route, title, heading] of withPage) {
      await tab.page.goto(route, { waitUntil: 'networkidle' });
      await h1(tab.page, heading).waitFor();
      assert.equal(await tab.page.title(), title, route);
      assert.equal(await tab.page.getByRole('banner').getByRole('link', { name: 'Quenlo home' }).getAttribute('href'), '/signin');
      assert.equal(await tab.page.getByRole('contentinfo').count(), 1, `${route} has the footer`);
    }
    assert.deepEqual(tab.violations, []);
    assert.deepEqual(tab.errors, []);
  });

  it('the client-only pages open through the footer in-app, signed out and in; a direct load of one gives the start page', async () => {
    for (const signedIn of [false, true]) {
      const tab = await rig.page();
      if (signedIn) {
        await signIn(tab.page);
        await waitForPath(tab.page, '/track');
      }
      await tab.page.goto('/mcp', { waitUntil: 'networkidle' });
      await tab.page.evaluate(() => (window.__sameDocument = true));
      for (const [label, route, title, heading] of clientOnly) {
        await tab.page.getByRole('contentinfo').getByRole('link', { name: label, exact: true }).click();
        await waitForPath(tab.page, route);
        await h1(tab.page, heading).waitFor();
        await waitFor(async () => (await tab.page.title()) === title, `${route} titled ${title}`);
        assert.equal(await tab.page.evaluate(() => window.__sameDocument), true, `${route} opened without a page load`);
        assert.equal(await tab.page.getByRole('banner').count(), signedIn ? 0 : 1, 'the header only for visitors');
      }
      assert.deepEqual(tab.violations, []);
      assert.deepEqual(tab.errors, []);

      await tab.page.goto('/privacy');
      await waitForPath(tab.page, signedIn ? '/track' : '/signin');
      await tab.context.close();
    }
  });

  it('the reference lists one anchor per section, each landing on its heading', async () => {
    const tab = await rig.page();
    await tab.page.goto('/docs/api');
    const nav = tab.page.getByRole('navigation', { name: 'On this page' });
    const links = await nav.getByRole('link').evaluateAll((els) => els.map((a) => [a.textContent, a.getAttribute('href')]));
    assert.equal(links.length, 9);
    assert.deepEqual(links[5], ['6. Writing time — time:write', '#6-writing-time-timewrite']);
    assert.deepEqual(links[8], ['Versioning', '#versioning']);
    for (const [text, href] of links) {
      assert.equal(await tab.page.locator(`h2[id="${href.slice(1)}"]`).textContent(), text);
    }
    const text = await tab.page.locator('main').textContent();
    assert.ok(!/quenlo\.live/.test(text), 'no host name of its own');
  });

  it('the privacy page hides the opt-out box in a build without analytics', async () => {
    const tab = await rig.page();
    await tab.page.goto('/mcp');
    await tab.page.getByRole('contentinfo').getByRole('link', { name: 'Privacy', exact: true }).click();
    await tab.page.getByRole('heading', { name: '6. Cookies and Analytics' }).waitFor();
    assert.equal(await tab.page.locator('[data-slot="analytics-opt-out"]').count(), 0);
    assert.match(await tab.page.locator('time').first().textContent(), /^November 19, 2026$/);
  });

  it('the not-found page runs its timer; an unknown address, loaded or navigated to, ends at the start page', async () => {
    const tab = await rig.page();
    await tab.page.clock.install();
    await tab.page.goto('/404');
    await h1(tab.page, 'This page went untracked').waitFor();
    assert.equal(await tab.page.title(), `Page not found | ${site}`);
    assert.equal(await tab.page.getByRole('contentinfo').count(), 0, 'no footer');
    // The heading is in the exported HTML, so the timer may start a little after it shows: advance
    // the clock a second at a time until it has counted twelve of its own.
    await waitFor(async () => {
      if ((await tab.page.getByRole('timer').textContent()) === '00:00:12') return true;
      await tab.page.clock.runFor(1_000);
      return false;
    }, 'twelve seconds');
    await tab.page.getByRole('button', { name: 'Stop the timer' }).click();
    await tab.page.getByText('Not your most productive session, but it counts.').waitFor();
    assert.equal(await tab.page.getByText('Logged 00:00:12 to Getting lost.').count(), 1);

    const fresh = await rig.page();
    await fresh.page.goto('/no-such-page');
    await waitForPath(fresh.page, '/signin');
    await fresh.page.goto('/mcp', { waitUntil: 'networkidle' });
    await fresh.page.evaluate(() => window.next.router.push('/no-such-page'));
    await waitForPath(fresh.page, '/signin');
    assert.deepEqual([...tab.violations, ...fresh.violations], []);
  });
});

describe('header', () => {
  it('below 1024 px the menu opens a side sheet that locks scrolling until it closes', async () => {
    const tab = await rig.page();
    await tab.page.setViewportSize({ width: 800, height: 700 });
    await tab.page.goto('/garmin', { waitUntil: 'networkidle' });
    assert.equal(await tab.page.getByRole('banner').getByRole('link', { name: 'Sign In' }).isVisible(), false);
    await tab.page.getByRole('button', { name: 'Open menu' }).click();
    const sheet = tab.page.getByRole('dialog', { name: 'Menu' });
    await sheet.waitFor();
    assert.equal((await sheet.boundingBox()).width, 288);
    assert.equal(await tab.page.evaluate(() => getComputedStyle(document.body).overflow), 'hidden');
    await sheet.getByRole('button', { name: 'Close menu' }).click();
    await sheet.waitFor({ state: 'detached' });
    assert.notEqual(await tab.page.evaluate(() => getComputedStyle(document.body).overflow), 'hidden');
  });
});

describe('site files', () => {
  it('serves the version, the manifest, the icons and the link-verification files', async () => {
    const version = await (await fetch(`${rig.origin}/version.json`)).json();
    assert.deepEqual(version, { version: '2.17.0', flavour: 'desktop', builtAt: commitTime() });

    const manifest = await (await fetch(`${rig.origin}/manifest.json`)).json();
    assert.equal(manifest.name, `${site} - Personal Time Tracking`);
    assert.equal(manifest.short_name, 'quenlo');
    assert.deepEqual(
      [manifest.id, manifest.start_url, manifest.scope, manifest.display, manifest.background_color, manifest.theme_color, manifest.categories],
      ['/', '/track', '/', 'standalone', '#f9f9f9', '#3a86ff', ['productivity', 'lifestyle', 'utilities']],
    );
    for (const icon of manifest.icons) assert.equal((await fetch(`${rig.origin}${icon.src}`)).status, 200, icon.src);

    for (const file of ['/favicon.ico', '/favicon.png', '/favicon-48x48.png', '/favicon-96x96.png', '/apple-touch-icon.png', '/badges/google-play.png', '/badges/app-store.svg', '/badges/microsoft-store.svg']) {
      const response = await fetch(`${rig.origin}${file}`);
      assert.match(response.headers.get('content-type') ?? '', /^image\//, file);
    }
    assert.ok(Array.isArray(await (await fetch(`${rig.origin}/.well-known/assetlinks.json`)).json()));
    assert.ok((await (await fetch(`${rig.origin}/.well-known/apple-app-site-association`)).json()).applinks);

    const tab = await rig.page();
    await tab.page.goto('/');
    const head = await tab.page.evaluate(() => ({
      manifest: document.querySelector('link[rel="manifest"]')?.getAttribute('href'),
      apple: document.querySelector('link[rel="apple-touch-icon"]')?.getAttribute('href'),
      icons: [...document.querySelectorAll('link[rel="icon"]')].map((l) => l.getAttribute('href')),
    }));
    assert.deepEqual(head, { manifest: '/manifest.json', apple: '/apple-touch-icon.png', icons: ['/favicon.ico', '/favicon.svg', '/favicon-96x96.png', '/favicon-192x192.png'] });
  });

  it('a second build of the same commit gives the same files and the same asset table', { timeout: 300_000 }, () => {
    const embed = path.resolve(root, process.env.QUENLO_BUILD_DIR ?? 'build', 'context', 'quenlo-embed');
    assert.ok(existsSync(embed), `${embed} is built`);
    const work = mkdtempSync(path.join(tmpdir(), 'quenlo-rebuild-'));
    try {
      const out = path.join(root, 'web', 'out');
      const build = () => execFileSync('npm', ['run', '--silent', 'build'], { cwd: path.join(root, 'web'), stdio: 'ignore' });
      // The export under test is normally this commit's (the test command builds it first).
      if (JSON.parse(readFileSync(path.join(out, 'version.json'), 'utf8')).builtAt !== commitTime()) build();
      cpSync(out, path.join(work, 'first'), { recursive: true });
      build();
      const listing = (dir) => readdirSync(dir, { recursive: true }).map(String).sort();
      assert.deepEqual(listing(out), listing(path.join(work, 'first')));
      for (const [name, dir] of [['first', path.join(work, 'first')], ['second', out]]) {
        execFileSync(embed, ['--export', dir, '--out', path.join(work, `table-${name}`), '--quality', '1'], { stdio: 'ignore' });
      }
      // The table's first line names the directory it was made from; everything after it is the table.
      const table = (name) => readFileSync(path.join(work, `table-${name}`, 'table.cpp'), 'utf8').split('\n').slice(1).join('\n');
      assert.ok(table('first').includes("'sha256-"), 'the table holds script hashes');
      assert.equal(table('second'), table('first'));
      assert.ok(readFileSync(path.join(work, 'table-first', 'blob.bin')).equals(readFileSync(path.join(work, 'table-second', 'blob.bin'))), 'blob differs');
    } finally {
      rmSync(work, { recursive: true, force: true });
    }
  });
});

describe('analytics', () => {
  it('with no project key nothing is loaded, sent or stored, signed out or in', async () => {
    assert.equal(settings.analyticsProjectKey, '', 'this suite runs on a build without a key');
    const chunks = readdirSync(path.join(root, 'web', 'out', '_next', 'static', 'chunks'))
      .filter((name) => name.endsWith('.js') && readFileSync(path.join(root, 'web', 'out', '_next', 'static', 'chunks', name), 'utf8').includes('posthog'));
    assert.ok(chunks.length > 0, 'the library is in the export, to be loaded only with a key');

    const tab = await rig.page();
    const requested = [];
    tab.context.on('request', (request) => requested.push(request.url()));
    await tab.page.clock.install();
    await tab.page.goto('/mcp', { waitUntil: 'networkidle' });
    await tab.page.clock.runFor(10_000);
    await signIn(tab.page);
    await waitForPath(tab.page, '/track');
    await tab.page.clock.runFor(10_000);
    await tab.page.goto('/docs/api', { waitUntil: 'networkidle' });
    await tab.page.clock.runFor(10_000);

    const analytics = requested.filter((url) => url.includes(settings.analyticsProxyHost) || chunks.some((chunk) => url.endsWith(chunk)));
    assert.deepEqual(analytics, []);
    const keys = await tab.page.evaluate(() => [...Object.keys(localStorage), ...Object.keys(sessionStorage)]);
    assert.deepEqual(keys.filter((key) => /^(ph_|__ph|\$conversations|qn-analytics)/.test(key)), []);
    assert.equal(await tab.page.evaluate(() => document.cookie), '');
  });
});
