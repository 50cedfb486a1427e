// The frame in the real shell: the start page decides its route before the page's code runs (the
// route's own document loads, not the start page's client router), the signed-out pages run none of
// the signed-in engines (their code is not loaded, no realtime socket) until a user signs in, and the
// window shows the page's theme from the first frame of the next start.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { poll, useShellRig } from './rig.mjs';

const rig = useShellRig();

// Texts found only in the code of the tracking engine, the pomodoro engine and the realtime channel.
const ENGINE_MARKS = ['Failed to start tracking', 'pomodoro_unsent_change', 'WebSocket: Failed to connect'];

/** The document the window shows: its own address (a full load) and the route it is on now. */
const documentOf = () =>
  rig.evaluate(() => ({ loaded: new URL(performance.getEntriesByType('navigation')[0].name).pathname, path: location.pathname }));

/** Which engine marks the scripts of the page hold. */
const engineCodeLoaded = (marks) =>
  rig.evaluate(async (list) => {
    const urls = new Set([
      ...performance.getEntriesByType('resource').filter((r) => /\.js(\?|$)/.test(r.name)).map((r) => r.name),
      ...[...document.scripts].map((s) => s.src).filter(Boolean),
    ]);
    const found = new Set();
    for (const url of urls) {
      const text = await (await fetch(url)).text();
      for (const mark of list) if (text.includes(mark)) found.add(mark);
    }
    return [...found];
  }, marks);

const channels = async () => (await rig.double.control('GET', 'ws/clients')).clients;

describe('frame in the real shell', () => {
  it('the start page leads to the route\'s own document; the signed-out page loads no engine until signing in', async () => {
    await rig.start();
    await rig.waitFor(() => document.querySelector('#email') && location.pathname === '/signin', 'the sign-in page', 20_000);
    assert.deepEqual(await documentOf(), { loaded: '/signin', path: '/signin' });
    // The page's code has run (its button turns enabled), and still no engine.
    await rig.waitFor(() => document.querySelector('button[type="submit"]')?.disabled === false, 'the page running', 20_000);
    assert.deepEqual(await engineCodeLoaded(ENGINE_MARKS), []);
    assert.deepEqual(await channels(), []);

    await rig.signIn();
    await poll(async () => (await channels()).length === 1, 'the realtime channel of the signed-in page', 15_000);
    assert.deepEqual((await engineCodeLoaded(ENGINE_MARKS)).sort(), [...ENGINE_MARKS].sort());

    // Started again with the session stored, the start page leads straight to the track page.
    await rig.persisted(['access_token', 'user_data']);
    await rig.restart();
    await rig.waitFor(() => location.pathname === '/track' && document.querySelector('[data-activity-id]'), 'the track page', 20_000);
    assert.deepEqual(await documentOf(), { loaded: '/track', path: '/track' });
  });

  it('the window has the background of the page\'s theme from the first frame of the next start', async () => {
    const light = 'rgb(249,249,249)';
    const dark = 'rgb(26,26,46)';
    await rig.start();
    assert.equal((await rig.window()).background, light, 'light before any page said otherwise');
    await rig.waitFor(() => document.querySelector('#email'), 'the sign-in page', 20_000);
    await rig.evaluate(() => {
      localStorage.setItem('theme', 'dark');
      location.reload();
    });
    await poll(async () => (await rig.window()).background === dark, 'the dark theme taken from the page');
    await rig.kill();
    await rig.start();
    // The channel answers as soon as the window exists, before its page has drawn anything.
    assert.equal((await rig.window()).background, dark);
  });
});
