// The settings pages against the service double: what each change sends and what the service then holds,
// and what the page shows of it.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { SEED_USER, signIn, useRig, waitFor, waitForPath } from './harness.mjs';
import { trackingRig } from './trackingRig.mjs';

const rig = useRig();
const { api, state } = trackingRig(rig);

const requests = async (method, path, since = 0) =>
  (await rig.double.control('GET', `requests?method=${method}&path=${encodeURIComponent(path)}&since=${since}`)).requests;
const lastSeq = async () => (await rig.double.control('GET', 'requests?path=none')).last_seq;
const stored = (page, key) => page.evaluate((k) => localStorage.getItem(k), key);
const toast = (page, text) => page.getByRole('alert').filter({ hasText: text }).first().waitFor();

/** A signed-in window on a settings route. */
async function settingsPage(route, { viewport, init } = {}) {
  const tab = await rig.page();
  if (init) await tab.context.addInitScript(init);
  if (viewport) await tab.page.setViewportSize(viewport);
  await signIn(tab.page, SEED_USER, route);
  await waitForPath(tab.page, route);
  return tab;
}

describe('settings frame', () => {
  it('the index opens the first section from 1024 px on and lists the sections below; redirect routes lead on', async () => {
    const { page } = await settingsPage('/track', { viewport: { width: 1023, height: 800 } });
    await page.goto('/settings');
    const list = page.getByRole('link', { name: /Desktop app/ });
    await list.waitFor();
    assert.equal(page.url().endsWith('/settings'), true);
    assert.equal(await page.getByRole('link', { name: /Developer/ }).count(), 0);

    await page.setViewportSize({ width: 1024, height: 800 });
    await page.goto('/settings');
    await waitForPath(page, '/settings/activities');
    const tabs = page.getByRole('navigation', { name: 'Settings sections' });
    assert.deepEqual(await tabs.getByRole('link').allTextContents(), [
      'Activities', 'Categories', 'Tags & notes', 'Pomodoro', 'General', 'Desktop app', 'AI & API', 'Smartwatches', 'Help & About',
    ]);

    for (const [from, to] of [['/settings/areas', '/settings/categories'], ['/settings/downloads', '/settings/help'], ['/settings/notifications', '/settings/activities'], ['/settings/developer', '/settings/activities']]) {
      await page.goto(from);
      await waitForPath(page, to);
    }
  });
});

describe('general settings', () => {
  it('the band and parallel tracking hold each other; each flip is one PATCH of one key and lands in user_data', async () => {
    const { page } = await settingsPage('/settings/general');
    const band = page.getByRole('checkbox', { name: 'Tracking band' });
    const parallel = page.getByRole('checkbox', { name: 'Track several activities at once' });
    await band.waitFor();
    assert.equal(await parallel.getAttribute('aria-disabled'), 'true');
    await page.getByText('Turn the tracking band on first').waitFor();
    const mark = await lastSeq();

    await parallel.click({ force: true });
    await band.click();
    await page.waitForFunction(() => JSON.parse(localStorage.getItem('user_data')).tracking_band_enabled === true);
    assert.equal(await parallel.getAttribute('aria-disabled'), null);
    await parallel.click();
    await page.waitForFunction(() => JSON.parse(localStorage.getItem('user_data')).parallel_tracking_enabled === true);
    assert.equal(await band.getAttribute('aria-disabled'), 'true');
    await page.getByText('so turn tracking several at once off before turning this off').waitFor();
    await band.click({ force: true });

    const patches = await requests('PATCH', 'auth/profile/', mark);
    assert.deepEqual(patches.map((r) => r.body), [{ tracking_band_enabled: true }, { parallel_tracking_enabled: true }]);
    const user = (await state()).users.find((u) => u.email === SEED_USER.email);
    assert.equal(user.tracking_band_enabled && user.parallel_tracking_enabled, true);
    assert.equal(await band.getAttribute('aria-checked'), 'true');
  });
});

describe('refused settings', () => {
  it('a setting the service refuses shows its message and keeps the value it had', async () => {
    const { page } = await settingsPage('/settings/general');
    const row = page.getByRole('checkbox', { name: 'Show time left to goal' });
    await row.waitFor();
    assert.equal(await row.getAttribute('aria-checked'), 'true');
    await rig.double.control('POST', 'forced', { method: 'PATCH', path: 'auth/profile/', status: 400, body: { goal_remaining_enabled: ['Not for this account.'] }, times: 1 });
    await row.click();
    await toast(page, 'Not for this account.');
    assert.equal(await row.getAttribute('aria-checked'), 'true');
    assert.equal(JSON.parse(await stored(page, 'user_data')).goal_remaining_enabled, true);
  });
});

describe('pomodoro settings', () => {
  it('"0" puts the stored value back and sends nothing; "25.7" sends 25', async () => {
    await api('PATCH', 'auth/profile/', { pomodoro_focus_duration: 20 });
    const { page } = await settingsPage('/settings/pomodoro');
    const focus = page.getByLabel('Focus (min)');
    await focus.waitFor();
    assert.equal(await focus.inputValue(), '20');
    const mark = await lastSeq();

    for (const text of ['0', '121', 'abc', '20']) {
      await focus.fill(text);
      await focus.press('Tab');
      assert.equal(await focus.inputValue(), '20');
    }
    await focus.fill('25.7');
    await focus.press('Enter');
    await waitFor(async () => (await requests('PATCH', 'auth/profile/', mark)).length === 1, 'the save');
    assert.deepEqual((await requests('PATCH', 'auth/profile/', mark)).map((r) => r.body), [{ pomodoro_focus_duration: 25 }]);
    await page.waitForFunction(() => document.querySelector('input[inputmode="numeric"]')?.value === '25');
  });
});

describe('categories', () => {
  it('dragging the third category onto the first sends new_order 0 and shows the new order at once', async () => {
    const { page } = await settingsPage('/settings/categories');
    const names = () => page.locator('ul[aria-label="Categories"] > li').evaluateAll((els) => els.map((el) => el.dataset.category));
    await page.getByRole('button', { name: 'Reorder Personal' }).waitFor();
    assert.deepEqual(await names(), ['Work', 'Health', 'Personal']);
    const mark = await lastSeq();

    const from = await page.getByRole('button', { name: 'Reorder Personal' }).boundingBox();
    const to = await page.locator('li[data-category="Work"]').boundingBox();
    await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
    await page.mouse.down();
    await page.mouse.move(from.x - 20, from.y + 4, { steps: 5 });
    await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 15 });
    await page.mouse.up();

    await waitFor(async () => JSON.stringify(await names()) === JSON.stringify(['Personal', 'Work', 'Health']), 'the new order');
    await waitFor(async () => (await requests('POST', 'categories/reorder/', mark)).length === 1, 'the reorder');
    assert.deepEqual((await requests('POST', 'categories/reorder/', mark))[0].body, { category_id: 3, new_order: 0 });
    const order = (await state()).categories.filter((c) => c.user_id === 1).sort((a, b) => a.order - b.order).map((c) => c.name);
    assert.deepEqual(order, ['Personal', 'Work', 'Health']);
  });

  it('a refused rename shows the service\'s message and the old name; a refused delete explains itself', async () => {
    const { page } = await settingsPage('/settings/categories');
    await page.getByRole('button', { name: 'Edit Work' }).click();
    const name = page.getByLabel('Category Name');
    await name.fill('Health');
    await page.getByRole('button', { name: 'Update Category' }).click();
    await toast(page, 'A category with this name already exists.');
    await page.locator('li[data-category="Work"]').waitFor();
    assert.equal(await page.locator('li[data-category="Health"]').count(), 1);
    assert.deepEqual((await state()).categories.filter((c) => c.user_id === 1).map((c) => c.name).sort(), ['Health', 'Personal', 'Work']);

    await page.getByRole('button', { name: 'Delete Health' }).click();
    await page.getByRole('button', { name: 'Delete Category' }).click();
    await page.getByRole('heading', { name: 'Cannot Delete Category' }).waitFor();
    await page.getByText('Health is still used by 2 activities').waitFor();
    await page.getByRole('button', { name: 'Close' }).last().click();
    assert.equal(await page.locator('li[data-category="Health"]').count(), 1);
  });
});

describe('tags', () => {
  it('a tag made without a colour sends its name only; a name stops at 30 characters', async () => {
    const { page } = await settingsPage('/settings/tags');
    await page.getByRole('button', { name: 'New tag' }).click();
    const name = page.getByLabel('Name');
    await name.pressSequentially('x'.repeat(31));
    assert.equal((await name.inputValue()).length, 30);
    await name.fill('  billable  ');
    await page.getByText('Pick one, or leave it and the colour furthest from your other tags is chosen.').waitFor();
    const mark = await lastSeq();
    await name.press('Enter');
    await toast(page, 'Tag created');
    const posts = await requests('POST', 'tags/', mark);
    assert.deepEqual(posts.map((r) => r.body), [{ name: 'billable' }]);
    await page.getByRole('button', { name: 'Edit billable' }).waitFor();
  });

  it('the deletion tells what carries the tag and what will be joined, and the toast how many were joined', async () => {
    const tag = await api('POST', 'tags/', { name: 'billable' });
    const day = new Date(Date.now() - 3 * 86_400_000).toISOString().slice(0, 10);
    const at = (hh) => new Date(`${day}T${hh}:00:00Z`).toISOString();
    await api('POST', 'time-tracking/create-entry/', { activity_id: 6, start_time: at('08'), end_time: at('09'), tags: [tag.id] });
    await api('POST', 'time-tracking/create-entry/', { activity_id: 6, start_time: at('09'), end_time: at('10') });

    const { page } = await settingsPage('/settings/tags');
    await page.getByRole('button', { name: 'Delete billable' }).click();
    await page.getByRole('heading', { name: 'Delete “billable”?' }).waitFor();
    await page.getByText('1 stretch carries it.').waitFor();
    await page.getByText('One pair of stretches is kept apart only by this tag, and will be joined into a single stretch. That cannot be undone either.').waitFor();
    await page.getByRole('button', { name: 'Delete', exact: true }).click();
    await toast(page, 'Tag deleted. 1 stretch was joined back together.');
    assert.equal((await state()).tags.some((t) => t.id === tag.id), false);
    assert.equal(await page.getByRole('button', { name: 'Delete billable' }).count(), 0);
  });
});

describe('tokens', () => {
  it('a new token\'s value shows once, leaves the page with "I have copied it", and the token can be revoked', async () => {
    const { page } = await settingsPage('/settings/api');
    await page.getByText('…0000 · 1 permission · never used').waitFor();
    await page.getByLabel('Name').fill('  Report script  ');
    const mark = await lastSeq();
    await page.getByRole('button', { name: 'Create token' }).click();
    const card = page.getByRole('region', { name: 'Copy this now' });
    const value = await card.locator('[data-slot="token-value"]').textContent();
    assert.match(value, /^qn_/);
    assert.equal(await card.evaluate((el) => el.classList.contains('ph-no-capture')), true);
    assert.deepEqual((await requests('POST', 'tokens/', mark))[0].body, { name: 'Report script', scopes: ['time:read'] });
    assert.equal(await page.getByLabel('Name').inputValue(), '');
    const row = page.locator('li').filter({ hasText: 'Report script' });
    await row.getByText(`…${value.slice(-4)} · 1 permission · never used`).waitFor();

    await page.getByRole('button', { name: 'I have copied it' }).click();
    await card.waitFor({ state: 'detached' });
    assert.equal((await page.content()).includes(value), false);

    await row.getByRole('button', { name: 'Revoke' }).click();
    await toast(page, 'Report script can no longer be used.');
    await row.getByText(/^Revoked /).waitFor();
    assert.equal(await row.getByRole('button', { name: 'Revoke' }).count(), 0);

    await page.getByRole('link', { name: 'What the API can do' }).click();
    const calls = await page.evaluate(() => window.__QUENLO_SHELL_CALLS__.filter((c) => c.command === 'open_url').map((c) => c.args.url));
    assert.deepEqual(calls, ['https://quenlo.live/time-tracking-api']);
    assert.equal(page.url().endsWith('/settings/api'), true);
  });
});

describe('watches and help', () => {
  it('watch rows and app rows open their addresses in the browser; the support card shows the unread answers', async () => {
    const opened = (page) =>
      page.evaluate(() => window.__QUENLO_SHELL_CALLS__.filter((c) => c.command === 'open_url').map((c) => c.args.url));
    const { page } = await settingsPage('/settings/watches');
    await page.getByRole('button', { name: /Zepp OS/ }).click();
    await page.getByText('quenlo.live/watch').waitFor();
    await waitFor(async () => (await opened(page)).length === 1, 'the watch page opened');
    assert.deepEqual(await opened(page), ['https://quenlo.live/zepp-os']);

    await page.goto('/settings/help');
    await page.getByRole('button', { name: /Get the Linux app/ }).click();
    await waitFor(async () => (await opened(page)).includes('https://quenlo.live/linux'), 'the download page opened');
    await page.getByLabel('1 unread answer').waitFor();
    assert.equal(await page.getByRole('link', { name: /Contact support/ }).getAttribute('href'), '/support');
    assert.equal(new URL(page.url()).pathname, '/settings/help');
  });
});

describe('developer mode', () => {
  it('seven taps and the code unlock it; the local preset is stored; a base that is not https or loopback is refused; disable clears every key', async () => {
    const { page } = await settingsPage('/settings/help');
    const version = page.getByText('Version 2.17.0', { exact: true });
    for (let i = 0; i < 7; i++) await version.click();
    const code = page.getByRole('dialog').getByLabel('Developer code');
    await code.fill('2468');
    await code.press('Enter');
    await waitForPath(page, '/settings/developer');
    await toast(page, 'Developer mode enabled');
    assert.equal(await stored(page, 'qn_dev_mode'), 'true');
    await page.getByRole('navigation', { name: 'Settings sections' }).getByRole('link', { name: 'Developer' }).waitFor();

    await page.getByRole('button', { name: 'Local', exact: true }).click();
    await toast(page, 'Switched to Local — reload the app to apply');
    assert.equal(await stored(page, 'qn_dev_api_url'), 'http://127.0.0.1:8000/api/');

    await page.getByRole('button', { name: 'Manual', exact: true }).click();
    await page.getByLabel('Manual API base').fill('http://192.168.1.20:8000/api/');
    await page.getByRole('button', { name: 'Save' }).click();
    await page.getByText('Use https:// for a service on another computer').waitFor();
    assert.equal(await stored(page, 'qn_dev_api_url'), 'http://127.0.0.1:8000/api/');

    await page.getByRole('switch', { name: 'Force offline' }).click();
    assert.equal(await stored(page, 'qn_dev_force_offline'), 'true');
    await page.getByRole('button', { name: 'Disable', exact: true }).click();
    await toast(page, 'Developer mode disabled');
    await waitFor(async () => new URL(page.url()).pathname !== '/settings/developer', 'leaving the page');
    for (const key of ['qn_dev_mode', 'qn_dev_api_url', 'qn_dev_force_offline']) assert.equal(await stored(page, key), null, key);
    assert.notEqual(await stored(page, 'access_token'), null, 'the base did not move, so the session stays');
  });
});

/** Puts offline segments straight into the device's database, as earlier sessions would have left them. */
const putSegments = (page, list) =>
  page.evaluate(
    (segments) =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open('qn-offline', 1);
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction('segments', 'readwrite');
          for (const s of segments) tx.objectStore('segments').put(s);
          tx.oncomplete = () => (open.result.close(), resolve());
          tx.onerror = () => reject(tx.error);
        };
      }),
    list,
  );
const segmentIds = (page) =>
  page.evaluate(
    () =>
      new Promise((resolve) => {
        const open = indexedDB.open('qn-offline', 1);
        open.onsuccess = () => {
          const all = open.result.transaction('segments').objectStore('segments').getAllKeys();
          all.onsuccess = () => (open.result.close(), resolve(all.result.sort()));
        };
      }),
  );

describe('developer queue', () => {
  it('clearing the queue asks first while this account has segments never uploaded, and leaves other accounts\' segments', async () => {
    const { page } = await settingsPage('/settings/developer', { init: () => localStorage.setItem('qn_dev_mode', 'true') });
    // Forced offline, so nothing uploads the segments while the test looks at them.
    await page.getByRole('switch', { name: 'Force offline' }).click();
    const segment = (client_id, user_id, start, end, status, name = 'Break') => ({
      client_id, user_id, activity_scoped_id: 6, activity_snapshot: { name, icon: null, icon_color: null },
      start_time: `2026-03-04T${start}:00.000Z`, end_time: end ? `2026-03-04T${end}:00.000Z` : null, status, server_id: null, origin: 'test',
    });
    await putSegments(page, [
      segment('mine-pending', 1, '09:00', '09:30', 'pending'),
      segment('mine-synced', 1, '08:00', '08:30', 'synced'),
      segment('theirs', 99, '10:00', null, 'pending', 'Their activity'),
    ]);
    await page.getByRole('button', { name: 'Refresh' }).click();
    await page.getByText('2 pending · 3 total · offline').waitFor();
    const rows = page.getByRole('list', { name: 'Offline segments' }).getByRole('listitem');
    assert.deepEqual(await rows.allTextContents(), [
      'Break2026-03-04 08:00:00 → 2026-03-04 08:30:00synced',
      'Break2026-03-04 09:00:00 → 2026-03-04 09:30:00pending',
      'Their activity2026-03-04 10:00:00 → openpending',
    ]);

    const clear = page.getByRole('button', { name: 'Clear queue', exact: true });
    await clear.click();
    const dialog = page.getByRole('dialog');
    await dialog.getByText('1 segment of this account has not been uploaded yet. Clearing the queue loses that time for good. Segments of other accounts on this device stay.').waitFor();
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    assert.deepEqual(await segmentIds(page), ['mine-pending', 'mine-synced', 'theirs']);

    await clear.click();
    await page.getByRole('dialog').getByRole('button', { name: 'Clear queue' }).click();
    await toast(page, 'Offline queue cleared');
    await page.getByText('1 pending · 1 total · offline').waitFor();
    assert.deepEqual(await segmentIds(page), ['theirs']);
  });
});

// The shell's bridge of the harness, but with a desktop that shows no tray and keeps an autostart entry.
function desktopWithoutTray() {
  const inner = window.__QUENLO_BRIDGE__;
  let registered = false;
  window.__QUENLO_BRIDGE__ = Object.freeze({
    label: inner.label,
    callback: (fn) => inner.callback(fn),
    uncallback: (id) => inner.uncallback(id),
    invoke(command, args, options) {
      if (command === 'tray_available') return Promise.resolve(false);
      if (command === 'plugin:autostart|is_enabled') return Promise.resolve(registered);
      if (command === 'plugin:autostart|enable') registered = true;
      if (command === 'plugin:autostart|disable') registered = false;
      return inner.invoke(command, args, options);
    },
  });
  localStorage.setItem('close-to-tray-enabled', 'true');
}

describe('desktop settings', () => {
  it('without a tray "Close to tray" is off and disabled; start with OS stores what the desktop reports', async () => {
    const { page } = await settingsPage('/settings/desktop', { init: desktopWithoutTray });
    const close = page.getByRole('checkbox', { name: 'Close to tray' });
    await page.getByText('No system tray detected.').waitFor();
    assert.equal(await close.getAttribute('aria-checked'), 'false');
    assert.equal(await close.getAttribute('aria-disabled'), 'true');
    await page.getByText('On Linux, restart Quenlo after changing this').waitFor();
    assert.equal(await page.getByRole('checkbox', { name: /Time on the tray icon|Time in the menu bar/ }).count(), 0);

    const start = page.getByRole('checkbox', { name: 'Start with OS' });
    assert.equal(await start.getAttribute('aria-checked'), 'false');
    await start.click();
    await page.waitForFunction(() => localStorage.getItem('start-with-os-intent') === 'true');
    assert.equal(await start.getAttribute('aria-checked'), 'true');
    await start.click();
    await page.waitForFunction(() => localStorage.getItem('start-with-os-intent') === 'false');

    await page.getByRole('checkbox', { name: 'Floating panel' }).click();
    assert.equal(await stored(page, 'floating-panel-enabled'), 'true');
    const prefs = await page.evaluate(() =>
      window.__QUENLO_SHELL_CALLS__.filter((c) => c.command === 'set_floating_panel_pref').map((c) => c.args.enabled),
    );
    assert.equal(prefs.at(-1), true);
  });
});
