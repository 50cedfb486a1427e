// The note and tag editors on the running entry in Chromium against the service double: "#" tag
// completion, making a tag, the exact request a save sends, and a save made offline reaching the
// service with the upload. Every case asserts on what the service stores.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { signIn, useRig, waitFor } from './harness.mjs';
import { network, trackingRig } from './trackingRig.mjs';

const rig = useRig();
const t = trackingRig(rig);

// Seed: Alex (notes and tags on) has the tags deep-work (1) and urgent (2); Coding is activity 2.
async function editorsPage() {
  const started = await t.api('POST', 'time-tracking/start/', { activity_id: 2 });
  const tab = await rig.page();
  await signIn(tab.page, undefined, '/fixtures/entry-editors');
  await tab.page.getByRole('heading', { name: 'Coding' }).waitFor();
  await tab.page.getByTestId('connection').filter({ hasText: /^online$/ }).waitFor();
  await waitFor(async () => (await t.control('GET', 'requests?path=tags/&method=GET')).requests.length > 0, 'the tag list read');
  return { ...tab, started };
}

const stored = async (id) => (await t.state()).entries.find((e) => e.id === id);
const updates = async () => (await t.control('GET', 'requests?path=time-tracking/update-entry/&method=POST')).requests;

describe('note and tag editors', () => {
  it('takes a tag from the note, makes a new one, and saves exactly the note, tags and flags', async () => {
    const { page, errors, started } = await editorsPage();
    const note = page.getByRole('textbox', { name: /What are you working on\?/ });
    await note.click();
    await page.keyboard.type('Pairing #ur');
    const hint = page.getByRole('listbox', { name: 'Tags' });
    assert.deepEqual(await hint.getByRole('option').allTextContents(), ['urgent', 'Create “ur”']);
    await page.keyboard.press('Enter');
    await hint.waitFor({ state: 'detached' });
    assert.equal(await note.inputValue(), 'Pairing ');
    await page.keyboard.type('with Sam #billable');
    await hint.getByRole('option', { name: 'Create “billable”' }).click();
    await waitFor(async () => (await note.inputValue()) === 'Pairing with Sam ', 'the query taken out of the note');
    const made = (await t.control('GET', 'requests?path=tags/&method=POST')).requests;
    assert.deepEqual(made.map((r) => r.body), [{ name: 'billable' }]);

    await page.getByRole('checkbox', { name: 'Reuse the note next time for this activity' }).click();
    await page.getByRole('button', { name: 'Save' }).click();
    await page.getByRole('status').filter({ hasText: 'Saved' }).waitFor();
    const [sent] = await updates();
    const billable = (await t.state()).tags.find((tag) => tag.name === 'billable');
    // The list orders billable before urgent.
    assert.deepEqual(sent.body, {
      entry_id: started.id,
      activity_id: 2,
      start_time: started.start_time,
      note: 'Pairing with Sam',
      note_kept_with_activity: true,
      tags: [billable.id, 2],
      tags_kept_with_activity: false,
    });
    const entry = await stored(started.id);
    assert.equal(entry.note, 'Pairing with Sam');
    assert.deepEqual(entry.tags.map((tag) => tag.name), ['billable', 'urgent']);
    assert.equal(entry.end_time, null, 'it still runs');
    assert.equal(await page.getByTestId('shown-note').textContent(), 'Pairing with Sam');
    assert.deepEqual(errors, []);
  });

  it('a save made offline is kept with the running entry and reaches the service with the upload', async () => {
    const { page, context, errors, started } = await editorsPage();
    await network.lose(context);
    await page.getByTestId('connection').filter({ hasText: /^offline$/ }).waitFor();
    const note = page.getByRole('textbox', { name: /What are you working on\?/ });
    await note.fill('Written offline');
    await page.getByRole('button', { name: 'Add tags' }).click();
    const list = page.getByRole('group', { name: 'Your tags' });
    await list.getByRole('button', { name: 'deep-work' }).click();
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: 'Save' }).click();
    await page.getByRole('status').filter({ hasText: 'Saved' }).waitFor();
    assert.equal(await page.getByTestId('shown-note').textContent(), 'Written offline');
    assert.deepEqual((await stored(started.id)).tags, [], 'nothing reached the service yet');

    await network.regain(context);
    const entry = await waitFor(async () => {
      const e = await stored(started.id);
      return e.note === 'Written offline' && e;
    }, 'the note uploaded');
    assert.deepEqual(entry.tags.map((tag) => tag.name), ['deep-work']);
    assert.equal(entry.end_time, null, 'it still runs');
    assert.equal((await t.state()).entries.filter((e) => e.activity_id === 2 && e.end_time === null).length, 1, 'one running entry');
    assert.equal((await updates()).length, 0, 'the save went with the offline segment, not as an edit');
    assert.equal((await t.syncRequests()).filter((r) => r.status === 200).length, 1);
    assert.deepEqual(errors, []);
  });
});
