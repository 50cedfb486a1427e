// The tracking band and the track page's list views against the service double: five running sessions
// show as three rows and "+2 more running", the "Running now" sheet lists all five and "Stop all"
// stops every one on the service; the band steps aside in full screen and on the panel's route; the
// tree, by-category and A-Z views show the activities the tiles show, and a row's tap reaches the service.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { apiAs, signIn, useRig, waitFor, waitForPath } from './harness.mjs';

const rig = useRig();
const api = (method, route, body) => apiAs(rig.double, method, route, body);

const state = () => rig.double.control('GET', 'state');
const mine = async () => (await state()).activities.filter((a) => a.user_id === 1 && !a.deleted);
const runningIds = async () => {
  const ids = new Set((await mine()).map((a) => a.id));
  return (await state()).entries.filter((e) => e.end_time === null && ids.has(e.activity_id)).map((e) => e.activity_id);
};

async function trackPage(profile) {
  if (profile) await api('PATCH', 'auth/profile/', profile);
  const tab = await rig.page();
  await tab.page.setViewportSize({ width: 1300, height: 900 });
  await signIn(tab.page);
  await waitForPath(tab.page, '/track');
  await tab.page.getByTestId('tiles-grid').waitFor();
  return tab;
}

const band = (page) => page.locator('[data-slot="tracking-band"]');

describe('tracking band', () => {
  it('shows three of five running sessions and the rest in "Running now", where "Stop all" stops every one', async () => {
    await api('PATCH', 'auth/profile/', { parallel_tracking_enabled: true, tracking_band_enabled: true });
    const trackable = (await mine()).filter((a) => a.trackable !== false);
    assert.equal(trackable.length, 5);
    for (const a of trackable) await api('POST', 'time-tracking/start/', { activity_id: a.id });
    const started = (await state()).entries.filter((e) => e.end_time === null).map((e) => e.id);
    assert.equal(started.length, 5);
    const { page, errors } = await trackPage();

    const rows = band(page).locator('.tracking-band-row[data-activity-id]');
    await waitFor(async () => (await rows.count()) === 3, 'three session rows');
    const more = band(page).getByRole('button', { name: 'Show all 5 running activities' });
    assert.equal((await more.textContent()).trim(), '+2 more running');
    assert.equal(await page.evaluate(() => document.documentElement.style.getPropertyValue('--tracking-band-rows')), '4');
    assert.equal(await page.evaluate(() => document.documentElement.getAttribute('data-tracking-band')), 'true');

    await more.click();
    const sheet = page.getByRole('dialog', { name: 'Running now' });
    await sheet.waitFor();
    assert.equal(await sheet.locator('.tracking-band-row[data-activity-id]').count(), 5);
    await sheet.getByRole('button', { name: 'Stop all' }).click();
    await waitFor(async () => (await runningIds()).length === 0, 'every entry stopped on the service');
    await band(page).getByText('Not tracking').waitFor();
    const stopped = (await state()).entries.filter((e) => started.includes(e.id));
    assert.equal(stopped.length, 5);
    assert.ok(stopped.every((e) => e.end_time !== null), 'each entry ended, none removed');
    assert.deepEqual(errors, []);
  });

  it('steps aside in full screen and on the panel\'s route', async () => {
    const { page } = await trackPage({ tracking_band_enabled: true });
    await band(page).waitFor();
    await page.getByRole('button', { name: 'Fullscreen', exact: true }).click();
    await page.getByRole('region', { name: 'Fullscreen' }).waitFor();
    await band(page).waitFor({ state: 'detached' });
    assert.equal(await page.evaluate(() => document.documentElement.hasAttribute('data-tracking-band')), false);
    await page.keyboard.press('Escape');
    await band(page).waitFor();

    await page.goto(new URL('/floating-panel', page.url()).href);
    await page.locator('[data-slot="panel-row"]').waitFor();
    assert.equal(await band(page).count(), 0);
  });
});

describe('list views', () => {
  const idsIn = (page, selector) =>
    page.$$eval(selector, (els) => [...new Set(els.map((el) => Number(el.getAttribute('data-activity-id'))))].sort((a, b) => a - b));

  it('the tree, by-category and A-Z views show the activities of the tiles, and a row starts its activity', async () => {
    const { page } = await trackPage();
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="tiles-grid"] [data-activity-id]').length >= 5);
    const tiles = await idsIn(page, '[data-testid="tiles-grid"] [data-activity-id]');
    const all = (await mine()).map((a) => a.id).sort((a, b) => a - b);
    const views = page.getByRole('tablist', { name: 'View mode' });

    for (const [tab, view, expected] of [
      ['Tree', 'tree', all],
      ['By Category', 'areas', tiles],
      ['A-Z', 'alphabetical', tiles],
    ]) {
      await views.getByRole('tab', { name: tab }).click();
      await page.locator(`[data-view="${view}"]`).waitFor();
      assert.deepEqual(await idsIn(page, `[data-view="${view}"] [data-activity-id]`), expected, `${tab} lists them all`);
    }
    assert.equal(await page.evaluate(() => localStorage.getItem('activities-view-mode')), 'alphabetical');

    const reading = (await mine()).find((a) => a.name === 'Reading').id;
    await page.locator(`[data-view="alphabetical"] [data-activity-id="${reading}"]`).click();
    await page.locator(`[data-view="alphabetical"] [data-activity-id="${reading}"][data-running="true"]`).waitFor();
    await waitFor(async () => (await runningIds()).includes(reading), 'Reading running on the service');

    // The tree keeps a collapsed node over a reload.
    await views.getByRole('tab', { name: 'Tree' }).click();
    await page.getByRole('button', { name: 'Collapse Work', exact: true }).click();
    await page.reload();
    await page.getByRole('button', { name: 'Expand Work', exact: true }).waitFor();
    assert.equal(await page.locator('[data-view="tree"] [data-activity-id="2"]').count(), 0, 'Coding hidden under its collapsed parent');
  });
});
