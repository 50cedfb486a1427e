// The activity picker and the note editor in the real shell (WebKitGTK under Xvfb), with real X
// input: WebKit must give the mouse-driven desktop its "#" tag completion, the caret position the
// completion reads, and the picker's keyboard; the result is checked on the service double.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { poll, useShellRig } from './rig.mjs';

const rig = useShellRig();
const api = async (method, route, body) => {
  const { tokens } = await rig.double.control('POST', 'tokens/issue', { email: 'alex@example.com' });
  const response = await fetch(new URL(route, 'http://127.0.0.1:8000/api/'), {
    method,
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${tokens.access}` },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return response.json();
};

/** The program signed in, on a page that hosts the shared editors, with Coding running. */
async function onFixture(route, ready) {
  const started = await api('POST', 'time-tracking/start/', { activity_id: 2 });
  await rig.start();
  await rig.waitFor(() => document.querySelector('#email'), 'the sign-in form', 20_000);
  await rig.signIn();
  await rig.goto(route);
  await rig.waitFor(ready, `the page ${route}`, 20_000);
  await rig.waitFor(() => document.querySelector('[data-testid="connection"]')?.textContent === 'online', 'the service reachable');
  return started;
}

const texts = (selector) => rig.evaluate((sel) => [...document.querySelectorAll(sel)].map((el) => el.textContent), selector);

describe('shared editors in WebKit', () => {
  it('the note offers tags after "#", takes one with Return, and the save reaches the service', async () => {
    const started = await onFixture('/fixtures/entry-editors', () => document.querySelector('h1')?.textContent === 'Coding');
    assert.equal(await rig.evaluate(() => matchMedia('(pointer: coarse)').matches), false, 'a desktop pointer');
    const note = 'textarea';
    await rig.click(note);
    await rig.type('Pairing #ur', { into: note });
    await rig.waitFor(() => document.querySelector('[role="listbox"][aria-label="Tags"] [role="option"]'), 'the tag hint');
    assert.deepEqual(await texts('[role="listbox"][aria-label="Tags"] [role="option"]'), ['urgent', 'Create “ur”']);
    await rig.key('Return');
    await rig.waitFor(() => document.querySelector('textarea').value === 'Pairing ', 'the query taken out of the note');
    assert.equal(await rig.evaluate(() => document.querySelector('textarea').selectionStart), 8, 'the caret after the text');
    await rig.click('[data-testid="save"]');
    await rig.waitFor(() => document.querySelector('[role="status"]')?.textContent === 'Saved', 'the save');
    const entry = await poll(async () => {
      const e = (await rig.double.control('GET', 'state')).entries.find((x) => x.id === started.id);
      return e?.note === 'Pairing' && e;
    }, 'the note on the service');
    assert.deepEqual(entry.tags.map((t) => t.name), ['urgent']);
  });

  it('the selector takes the focus in its search field and a choice from the keyboard', async () => {
    await onFixture('/fixtures/activity-picker', () => document.querySelector('[data-testid="tracking"]')?.textContent === 'Tracking: Coding');
    await rig.click('main [role="combobox"]');
    await rig.waitFor(() => document.activeElement?.getAttribute('aria-label') === 'Search activities...', 'the focus in the search field');
    await rig.type('rea');
    // Reading and Break, in the order the service's suggestions give them.
    await rig.waitFor(() => document.querySelectorAll('[role="listbox"] [role="option"]').length === 2, 'the two matches');
    const [, second] = await texts('[role="listbox"] [role="option"] .truncate');
    assert.ok(['Reading', 'Break'].includes(second), second);
    await rig.key('Down', 'Return');
    await rig.waitFor((name) => document.querySelector('[data-testid="chosen"]')?.textContent === `Chosen: ${name}`, `${second} chosen`, 10_000, second);
  });
});
