// The history in Chromium against the service double: moving through days, weeks, months and years
// with the URL and the stored mode, the day timeline's boxes, lanes and handles, and dragged edges,
// each drag checked on the request it sends and the entries the service stores.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { seedByName } from '../service/src/seed.mjs';
import { signIn, useRig, waitFor, waitForPath } from './harness.mjs';
import { trackingRig } from './trackingRig.mjs';

const rig = useRig();
const control = (...args) => rig.double.control(...args);
/** A request of the seed user on a connection of its own (another device). */
const api = (...args) => trackingRig(rig).api(...args);

const pad = (n) => String(n).padStart(2, '0');
const keyOf = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
const daysAgo = (n) => {
  const d = new Date();
  d.setDate(d.getDate() - n);
  return d;
};
/** ISO text of "HH:mm" local time `n` days ago. */
const isoAt = (n, clock) => {
  const d = daysAgo(n);
  const [h, m] = clock.split(':').map(Number);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate(), h, m).toISOString();
};
const YESTERDAY = keyOf(daysAgo(1));

/** Alex's catalogue (Coding 2, Meetings 3, Exercise 4, Reading 5) with these entries and settings. */
async function seed(entries, settings = {}) {
  const s = seedByName('default');
  s.users[0].settings = { ...s.users[0].settings, ...settings };
  s.entries = entries.map((e, i) => ({ id: i + 1, user_id: 1, ...e }));
  await control('POST', 'seed', { seed: s });
}
const y = (activity_id, at, min) => ({ activity_id, day: -1, at, min });

const stored = async (id) => (await control('GET', 'state')).entries.find((e) => e.id === id);
const requests = async (path, method = 'POST') =>
  (await control('GET', `requests?path=${encodeURIComponent(path)}&method=${method}`)).requests;

async function historyAt(url = `/history?date=${YESTERDAY}`) {
  const tab = await rig.page();
  await tab.page.setViewportSize({ width: 1200, height: 1600 });
  await signIn(tab.page);
  await waitForPath(tab.page, '/track');
  await tab.page.goto(url);
  await tab.page.getByRole('heading', { name: 'History', level: 1 }).waitFor();
  return tab;
}

const timeline = (page) => page.locator('[data-slot="day-timeline"]');
const card = (page, name) => timeline(page).getByRole('group', { name, exact: true });
const cardsShown = (page, n) =>
  page.waitForFunction((count) => document.querySelectorAll('[data-slot="entry-card"]').length === count, n);

/** Presses the handle, moves the mouse by `dy` px (negative: up) in a few steps, and lets go. */
async function drag(page, handle, dy) {
  await handle.scrollIntoViewIfNeeded();
  const box = await handle.boundingBox();
  const x = box.x + box.width / 2;
  const top = box.y + box.height / 2;
  await page.mouse.move(x, top);
  await page.mouse.down();
  await page.mouse.move(x, top + dy, { steps: 6 });
  await page.mouse.up();
}

describe('moving through periods', () => {
  it('modes and dates live in the URL and the mode is kept for the next visit; back goes back', async () => {
    await seed([y(2, '09:00', 60)]);
    const { page, errors } = await historyAt('/history');
    const view = page.locator('[data-slot="history-view"]');
    const urlIs = (u) => waitForPath(page, u);
    assert.equal(await view.getAttribute('data-mode'), 'day');
    assert.equal(await page.getByRole('button', { name: 'Next' }).isDisabled(), true, 'no day after today');

    await page.getByRole('button', { name: 'Previous' }).click();
    await urlIs(`/history?date=${YESTERDAY}`);
    await card(page, 'Coding').waitFor();
    await page.getByRole('button', { name: 'Next' }).click();
    await urlIs('/history');

    await page.getByRole('tab', { name: 'Week' }).click();
    await urlIs('/history?mode=week');
    assert.equal(await page.evaluate(() => localStorage.getItem('history-view-mode')), 'week');
    await page.getByRole('button', { name: 'Previous' }).click();
    await urlIs(`/history?mode=week&date=${keyOf(daysAgo(7))}`);
    await page.getByRole('button', { name: 'Next' }).click();
    await urlIs('/history?mode=week');

    await page.getByRole('tab', { name: 'Year' }).click();
    await urlIs('/history?mode=year');
    await page.getByRole('button', { name: /^Open in month view/ }).first().click();
    const january = `${new Date().getFullYear()}-01-01`;
    await urlIs(new Date().getMonth() === 0 ? '/history?mode=month' : `/history?mode=month&date=${january}`);
    assert.equal(await view.getAttribute('data-mode'), 'month');
    await page.goBack();
    await urlIs('/history?mode=year');
    await page.waitForFunction(() => document.querySelector('[data-slot="history-view"]')?.getAttribute('data-mode') === 'year');

    // A new visit without a mode opens the stored one; an unknown mode in the URL is ignored.
    await page.goto('/history?mode=quarter');
    await page.waitForFunction(() => document.querySelector('[data-slot="history-view"]')?.getAttribute('data-mode') === 'year');

    // The chooser picks a day of the calendar.
    await page.getByRole('tab', { name: 'Day' }).click();
    await page.getByRole('button', { name: 'Choose a day' }).click();
    await page.getByRole('button', { name: 'Today', exact: true }).waitFor();
    const first = page.locator('[data-slot="period-chooser"] [data-day]:not([data-disabled]):not([data-outside])').first();
    const chosen = await first.getAttribute('data-day');
    await first.locator('button').click();
    await urlIs(chosen === keyOf(new Date()) ? '/history' : `/history?date=${chosen}`);
    assert.deepEqual(errors, []);
  });
});

describe('the day timeline', () => {
  it('shows gaps as boxes, the linked control where two entries touch, and the day total', async () => {
    await seed([y(2, '09:00', 60), y(3, '10:00', 60), y(5, '13:00', 60)]);
    const { page, errors, violations } = await historyAt();
    await cardsShown(page, 3);
    const gaps = await page.locator('[data-slot="timeline-gap"]').evaluateAll((els) => els.map((e) => e.textContent));
    assert.deepEqual(gaps, ['No Time Tracked9h 59m 59s', 'No Time Tracked2h 0m 0s', 'No Time Tracked9h 0m 0s']);
    await page.getByRole('button', { name: 'Move the boundary, keeping Meetings and Coding together' }).waitFor();
    assert.equal(await page.locator('[data-slot="linked-handle"]').count(), 1, 'no boundary where a gap lies between');
    // where the end is shared, the boundary's handle moves it; the free edges have their own chips
    assert.equal(await page.getByRole('button', { name: "Move Coding's end on its own" }).count(), 0);
    await page.getByRole('button', { name: "Move Reading's end on its own" }).waitFor();
    await page.getByRole('button', { name: "Move Coding's start on its own" }).waitFor();
    assert.equal(await page.locator('[data-slot="day-total"]').textContent(), '3h 0m');
    assert.deepEqual(errors, []);
    assert.deepEqual(violations, []);
  });

  it('parallel entries share lanes: a third goes under the one whose end is its start', async () => {
    await seed([y(2, '09:00', 120), y(3, '10:00', 120), y(5, '11:00', 90)], { parallel_tracking_enabled: true });
    const { page } = await historyAt();
    await cardsShown(page, 3);
    const boxes = {};
    for (const name of ['Coding', 'Meetings', 'Reading']) boxes[name] = await card(page, name).boundingBox();
    const row = await page.locator('[data-slot="timeline-parallel"]').boundingBox();
    assert.equal(boxes.Coding.x, boxes.Reading.x, 'Coding and Reading in one lane');
    assert.ok(boxes.Meetings.x > boxes.Coding.x + boxes.Coding.width - 1, 'Meetings beside them');
    for (const b of Object.values(boxes)) assert.ok(Math.abs(b.width - (row.width - 4) / 2) < 1.5, `half the row: ${b.width}`);
    assert.ok(boxes.Reading.y < boxes.Coding.y, 'later is higher');
    // the boundary inside the lane, with each entry's own chip beside it while parallel tracking is on
    const boundary = page.locator('[data-slot="timeline-boundary"]').filter({
      has: page.getByRole('button', { name: 'Move the boundary, keeping Reading and Coding together' }),
    });
    await boundary.getByRole('button', { name: "Move Reading's start on its own" }).waitFor();
    await boundary.getByRole('button', { name: "Move Coding's end on its own" }).waitFor();
  });
});

describe('dragging edges', () => {
  it('a click sends nothing; a drag of an end by a few steps sends one request and the service keeps the new end', async () => {
    await seed([y(2, '09:00', 60), y(3, '10:00', 60), y(5, '13:00', 60)]);
    const { page, errors } = await historyAt();
    await cardsShown(page, 3);
    const chip = page.getByRole('button', { name: "Move Reading's end on its own" });
    await chip.click();
    // 10 hours to midnight drawn on 1200 px: 30 s a pixel, so 20 px up is 10 minutes
    await drag(page, chip, -20);
    const newTime = isoAt(1, '14:10');
    await waitFor(async () => (await stored(3)).end_time === newTime, 'the new end on the service');
    const sent = await requests('time-tracking/adjust-boundary/');
    assert.equal(sent.length, 1, 'one request for the drag, none for the click');
    assert.deepEqual(sent[0].body, { entry_id: 3, boundary: 'end', new_time: newTime, selected_date: YESTERDAY });
    assert.deepEqual(await requests('time-tracking/update-entry/'), []);
    assert.equal((await stored(3)).start_time, isoAt(1, '13:00'));
    await card(page, 'Reading').getByText('1h 10m 0s').waitFor();
    assert.deepEqual(errors, []);
  });

  it("an end pulled past the now line stops at the current whole second", async () => {
    await seed([{ activity_id: 5, ago_min: 10, min: 5 }]);
    const { page } = await historyAt('/history');
    await cardsShown(page, 1);
    await page.locator('[data-slot="now-line"]').waitFor();
    const before = Date.now();
    await drag(page, page.getByRole('button', { name: "Move Reading's end on its own" }), -400);
    const [sent] = await waitFor(async () => {
      const r = await requests('time-tracking/adjust-boundary/');
      return r.length === 1 && r;
    }, 'the boundary request');
    const t = Date.parse(sent.body.new_time);
    assert.equal(t % 1000, 0, 'a whole second');
    assert.ok(t >= Math.floor(before / 1000) * 1000 - 2000 && t <= Date.parse(sent.time), `now, not later: ${sent.body.new_time} sent ${sent.time}`);
    await waitFor(async () => (await stored(1)).end_time === sent.body.new_time, 'the stored end');
  });

  it('a drag the service refuses puts the card back, shows the message and loads the day again', async () => {
    await seed([y(2, '09:00', 60), y(3, '10:00', 60), y(5, '13:00', 60)]);
    const { page } = await historyAt();
    await cardsShown(page, 3);
    await control('POST', 'forced', {
      method: 'POST', path: 'time-tracking/adjust-boundary/', status: 400, times: 1,
      body: { new_time: ['The boundary cannot move there.'] },
    });
    const mark = (await control('GET', 'requests')).last_seq;
    await drag(page, page.getByRole('button', { name: "Move Reading's end on its own" }), -20);
    await page.getByRole('alert').filter({ hasText: 'The boundary cannot move there.' }).waitFor();
    await card(page, 'Reading').getByText('1h 0m 0s').waitFor();
    const reloads = (await requests('time-tracking/entries/by-date/', 'GET')).filter((r) => r.seq > mark && r.query.date === YESTERDAY);
    assert.ok(reloads.length >= 1, 'the day is fetched again');
    assert.equal((await stored(3)).end_time, isoAt(1, '14:00'));
  });

  it('a join moves every entry meeting there in one request', async () => {
    await seed([y(2, '10:00', 120), y(3, '11:00', 60), y(5, '12:00', 60)], { parallel_tracking_enabled: true });
    const { page } = await historyAt();
    await cardsShown(page, 3);
    // Reading (60 min on 120 px) sets the upward scale: 20 px is 10 minutes
    await drag(page, page.getByRole('button', { name: 'Move the join, keeping all 3 together' }), -20);
    const at = isoAt(1, '12:10');
    await waitFor(async () => (await stored(3)).start_time === at, 'the join moved on the service');
    const [sent] = await requests('time-tracking/move-join/');
    assert.deepEqual(sent.body, {
      at,
      edges: [
        { entry_id: 1, edge: 'end' },
        { entry_id: 2, edge: 'end' },
        { entry_id: 3, edge: 'start' },
      ],
    });
    assert.deepEqual([(await stored(1)).end_time, (await stored(2)).end_time], [at, at]);
  });

  it('a lone edge of an entry begun the day before keeps its real start on the service', async () => {
    await seed(
      [
        { activity_id: 2, day: -2, at: '23:00', min: 120 },
        { activity_id: 3, day: -1, at: '00:30', min: 90 },
      ],
      { parallel_tracking_enabled: true },
    );
    const { page } = await historyAt();
    await cardsShown(page, 2);
    const start = (await stored(1)).start_time;
    await drag(page, page.getByRole('button', { name: "Move Coding's end on its own" }), 30);
    const [sent] = await waitFor(async () => {
      const r = await requests('time-tracking/update-entry/');
      return r.length === 1 && r;
    }, 'the entry update');
    assert.equal(sent.body.start_time, start, 'the start as received, not the day-clipped one');
    assert.deepEqual(Object.keys(sent.body).sort(), ['activity_id', 'end_time', 'entry_id', 'start_time']);
    await waitFor(async () => (await stored(1)).end_time === sent.body.end_time, 'the new end stored');
    assert.equal((await stored(1)).start_time, start);
  });
});

describe('realtime', () => {
  it('a deletion that arrives while a slow, stale refresh is under way leaves the card gone', async () => {
    await seed([y(2, '09:00', 60), y(3, '10:00', 60), y(5, '13:00', 60)]);
    const { page } = await historyAt();
    await cardsShown(page, 3);
    await waitFor(async () => (await control('GET', 'ws/clients')).clients.length > 0, 'the realtime channel');
    await control('POST', 'delays', { method: 'GET', path: 'time-tracking/entries/by-date/', ms: 2000, times: 1, stale: true });
    const staleRequest = page.waitForRequest((r) => r.url().includes('entries/by-date/') && r.url().includes(YESTERDAY));
    // the window shows again: the day is fetched once more, with the answer held back
    await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
    const request = await staleRequest;
    await waitFor(async () => (await requests('time-tracking/entries/by-date/', 'GET')).some((r) => r.query.date === YESTERDAY && r.status === 200), 'the stale answer computed');
    await api('DELETE', 'time-tracking/entries/3/');
    await card(page, 'Reading').waitFor({ state: 'detached' });
    const answer = await request.response();
    assert.match(await answer.text(), /"id":3/, 'the held answer still lists the deleted entry');
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    await page.waitForLoadState('networkidle');
    assert.equal(await card(page, 'Reading').count(), 0);
    await cardsShown(page, 2);
    assert.equal(await stored(3), undefined);
  });
});
