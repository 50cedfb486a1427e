// The activity selector in Chromium against the service double: the likely next activities from the
// service's lists, search, keyboard, the tree, the centred and the phone forms, and the requests the
// lists cost.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { signIn, useRig, waitFor } from './harness.mjs';
import { trackingRig } from './trackingRig.mjs';

const rig = useRig();
const t = trackingRig(rig);

// Seed ids: Work 1 (a group), Coding 2, Meetings 3, Exercise 4, Reading 5, Break 6.
async function pickerPage({ width = 1280 } = {}) {
  await t.api('POST', 'time-tracking/start/', { activity_id: 2 });
  const answers = [
    ['time-tracking/next-activities/', [2, 3]],
    ['time-tracking/around-now/', [6, 3]],
    ['time-tracking/recent-activities/', [5, 6, 4]],
  ];
  for (const [path, body] of answers) await t.control('POST', 'forced', { method: 'GET', path, status: 200, body });
  const tab = await rig.page();
  await tab.page.setViewportSize({ width, height: 800 });
  await signIn(tab.page, undefined, '/fixtures/activity-picker');
  await tab.page.getByRole('heading', { name: 'Activity picker' }).waitFor();
  // Until the page knows the service answers, the picker does not wait for the suggestion lists.
  await tab.page.getByTestId('connection').filter({ hasText: /^online$/ }).waitFor();
  // The running entry is the context of the suggestions: wait until the page knows it.
  await tab.page.getByTestId('tracking').filter({ hasText: 'Tracking: Coding' }).waitFor();
  return tab;
}

const suggestionRequests = async () =>
  (await t.control('GET', 'requests?path=re:time-tracking/(recent-activities|around-now|next-activities)/&kind=http')).requests.map(
    (r) => `${r.path.replace(/^\/api\//, '')}${r.query?.after ? `?after=${r.query.after}` : ''}`,
  );

// The rows' names, without the activities' emoji icons in front.
const optionTexts = async (scope) => (await scope.getByRole('option').allTextContents()).map((text) => text.replace(/[^\p{L}\p{N}└ -]/gu, '').trim());

describe('activity selector', () => {
  it('lists the likely next first, then the recent, then the rest, and takes a choice from the keyboard', async () => {
    const { page, errors } = await pickerPage();
    const trigger = page.getByRole('main').getByRole('combobox');
    assert.equal(await trigger.getAttribute('aria-expanded'), 'false');
    assert.equal(await trigger.textContent(), 'Select activity...');
    await trigger.click();
    const list = page.getByRole('listbox', { name: 'Activities' });
    await waitFor(async () => (await optionTexts(list)).length === 5, 'the five trackable activities');
    // Coding runs: it is the context, so it is not suggested; Work is a group and cannot run.
    assert.deepEqual(await optionTexts(list), ['Meetings', 'Break', 'Reading', 'Exercise', 'Coding']);
    assert.equal(await list.getByText('Likely next').count(), 1);
    assert.deepEqual((await suggestionRequests()).sort(), ['time-tracking/around-now/', 'time-tracking/next-activities/?after=2', 'time-tracking/recent-activities/']);

    const search = page.getByRole('combobox', { name: 'Search activities...' });
    assert.ok(await search.evaluate((el) => el === document.activeElement), 'the search field has the focus');
    await search.fill('ex');
    assert.deepEqual(await optionTexts(list), ['Exercise']);
    assert.equal(await list.getByText('Likely next').count(), 0);
    await search.fill('');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await list.waitFor({ state: 'detached' });
    assert.equal(await page.getByTestId('chosen').textContent(), 'Chosen: Break');
    assert.match(await trigger.textContent(), /^\W*Break$/u);

    await trigger.click();
    await page.getByRole('tab', { name: 'Tree' }).click();
    assert.deepEqual(await optionTexts(list), ['Break', 'Exercise', 'Reading', 'Work', '└Coding', '└Meetings']);
    assert.equal(await list.getByRole('option', { name: 'Work' }).getAttribute('aria-disabled'), 'true');
    await page.keyboard.press('Escape');
    await list.waitFor({ state: 'detached' });
    assert.deepEqual(errors, []);
  });

  it('opens centred without a trigger, and as a full-window panel on a phone-wide window', async () => {
    const { page, errors } = await pickerPage({ width: 700 });
    await page.getByRole('button', { name: 'Replace activity' }).click();
    const panel = page.getByRole('dialog', { name: /Replace activity/ });
    await panel.waitFor();
    // A-Z, without the running activity.
    assert.deepEqual(await optionTexts(panel), ['Break', 'Exercise', 'Meetings', 'Reading']);
    await panel.getByRole('option', { name: 'Reading' }).click();
    await panel.waitFor({ state: 'detached' });
    assert.equal(await page.getByTestId('replaced').textContent(), 'Replaced with: Reading');

    await page.getByRole('main').getByRole('combobox', { name: 'Select activity...' }).click();
    const full = page.getByRole('dialog', { name: /Select activity/ });
    await full.waitFor();
    const box = await full.boundingBox();
    assert.deepEqual([box.width, box.height], [700, 800]);
    await full.getByRole('option', { name: 'Exercise' }).click();
    assert.equal(await page.getByTestId('chosen').textContent(), 'Chosen: Exercise');
    assert.deepEqual(errors, []);
  });
});
