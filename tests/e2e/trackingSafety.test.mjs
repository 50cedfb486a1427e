// Nothing tracked is lost, counted twice or sent as the wrong user: two windows offline with parallel
// tracking, an upload the service refuses, a session that changes under a waiting change, answers lost
// on a closed connection or requests received twice, a page that goes away with a change on its way,
// and a tile's figure over a relaunch. Every case asserts on the entries the service stores.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { answerAgreements, signIn, useRig, waitFor, waitForPath } from './harness.mjs';
import { deviceSegments, network, noSegmentsLeft, pause, segmentsHeld, shownRunning, tile, trackingRig } from './trackingRig.mjs';

const rig = useRig();
const t = trackingRig(rig);

// Offline stretches shorter than a second are not kept, and a tap on the same tile within 400 ms is
// taken for a repeat: taps here are a little further apart.
const TAP_GAP_MS = 1200;
const SAM = { email: 'sam@example.com', password: 'Password123!' };

async function secondWindow(context) {
  const page = await context.newPage();
  await page.goto('/track');
  await t.ready(page);
  return page;
}

/** Taps a tile and waits until the page shows it running (or stopped). */
async function tap(page, name, running) {
  await tile(page, name).click();
  await shownRunning(page, name, running);
  await pause(TAP_GAP_MS);
}

/** Starts `name` with a tap and waits for the service to run it. */
async function runningOnline(page, name) {
  const id = await t.activityId(name);
  await tap(page, name, true);
  await waitFor(async () => (await t.runningIds()).includes(id), `${name} running on the service`);
  return id;
}

const runningRead = async (mark) =>
  (await t.control('GET', `requests?path=time-tracking/running/&method=GET&since=${mark}`)).requests.filter((r) => r.status === 200);
const lastSeq = async () => (await t.control('GET', 'requests')).last_seq;

describe('two windows offline', () => {
  // Parallel tracking, Coding (A) runs in both windows. Offline, window 1 stops it; window 2 does not
  // know and goes on with its own changes. The service must end up with one Coding entry, ended at
  // window 1's stop, in whatever order the windows act.
  const steps = {
    'window 1 stops A': (w) => tap(w.first, 'Coding', false),
    'window 2 starts B': (w) => tap(w.second, 'Reading', true),
    'window 2 stops B': (w) => tap(w.second, 'Reading', false),
    'window 2 stops the A it still shows': (w) => tap(w.second, 'Coding', false),
  };
  for (const order of [
    ['window 1 stops A', 'window 2 starts B', 'window 2 stops B'],
    ['window 2 starts B', 'window 1 stops A', 'window 2 stops B'],
    ['window 1 stops A', 'window 2 starts B', 'window 2 stops the A it still shows'],
  ]) {
    it(`${order.join(', ')}: one A entry, ended at the first stop`, async () => {
      const { page: first, context } = await t.trackPage({ parallel_tracking_enabled: true });
      const second = await secondWindow(context);
      const since = Date.now();
      const coding = await runningOnline(first, 'Coding');
      await shownRunning(second, 'Coding');
      await network.lose(context);
      for (const step of order) await steps[step]({ first, second });
      const held = await deviceSegments(first);
      const stoppedAt = held.find((s) => s.activity_scoped_id === coding && s.server_id !== null)?.end_time;
      assert.ok(stoppedAt, JSON.stringify(held));
      assert.equal(held.filter((s) => s.activity_scoped_id === coding).length, 1, 'one stretch of A on the device');

      await network.regain(context);
      await noSegmentsLeft(first);
      await waitFor(async () => !(await t.runningIds()).includes(coding), 'A stopped on the service');
      const entries = await t.entriesSince(since, 'Coding');
      assert.equal(entries.length, 1, JSON.stringify(entries));
      assert.equal(entries[0].end_time, stoppedAt);
      const readingRuns = order.includes('window 2 starts B') && !order.includes('window 2 stops B');
      if (order.includes('window 2 starts B')) {
        const reading = await t.entriesSince(since, 'Reading');
        assert.equal(reading.length, 1, JSON.stringify(reading));
        assert.equal(reading[0].end_time === null, readingRuns);
      }
      assert.deepEqual(await t.runningIds(), readingRuns ? [await t.activityId('Reading')] : []);
      for (const page of [first, second]) await shownRunning(page, 'Coding', false);
    });
  }
});

describe('an upload the service refuses', () => {
  // Offline, Coding is switched to Reading; back online the service refuses the upload (500) and meanwhile
  // the window reads what the service runs (still Coding) in one of the ways it does. The window shows
  // Reading throughout; once the service takes the upload, one entry each with the switch between them.
  const reads = {
    'the page reloads': async (page) => {
      await page.reload();
      await t.ready(page);
    },
    'the window comes back into view': (page) => page.evaluate(() => document.dispatchEvent(new Event('visibilitychange'))),
    'the realtime channel comes back': async () => {
      const dropped = new Set((await t.channels()).map((c) => c.id));
      await t.control('POST', 'ws/drop', { email: 'alex@example.com' });
      await waitFor(async () => (await t.channels()).some((c) => !dropped.has(c.id)), 'the channel to reconnect');
    },
  };
  for (const [how, read] of Object.entries(reads)) {
    it(`an offline switch stays on screen when ${how} while the upload is refused; the upload goes through later`, async () => {
      const { page, context } = await t.trackPage();
      const since = Date.now();
      await runningOnline(page, 'Coding');
      await network.lose(context);
      await tap(page, 'Reading', true);
      await shownRunning(page, 'Coding', false);
      const held = await segmentsHeld(page, 2);
      const switchedAt = held.find((s) => s.end_time !== null).end_time;
      await t.control('POST', 'forced', { method: 'POST', path: 'time-tracking/sync-offline/', status: 500, body: { detail: 'Server Error' } });
      const mark = await lastSeq();
      await network.regain(context);
      await waitFor(async () => (await t.syncRequests()).some((r) => r.status === 500), 'the refused upload');
      // past the guard against echoes of the switch itself: only the pending changes keep Coding away
      await pause(Math.max(0, Date.parse(switchedAt) + 4500 - Date.now()));
      await read(page);
      await waitFor(async () => (await runningRead(mark)).length > 0, 'a read of what the service runs');
      await pause(300);
      await shownRunning(page, 'Reading');
      await shownRunning(page, 'Coding', false);

      await t.control('DELETE', 'forced');
      // the retry after the refusal carries it; the banner says so as good news
      await page.locator('[role="status"][data-tone="success"]', { hasText: 'Synced 2 changes.' }).waitFor({ timeout: 20_000 });
      await noSegmentsLeft(page);
      const coding = await t.entriesSince(since, 'Coding');
      const reading = await t.entriesSince(since, 'Reading');
      assert.equal(coding.length, 1, JSON.stringify(coding));
      assert.equal(coding[0].end_time, switchedAt);
      assert.equal(reading.length, 1, JSON.stringify(reading));
      assert.equal(reading[0].start_time, switchedAt);
      assert.equal(reading[0].end_time, null);
      await shownRunning(page, 'Reading');
    });
  }
});

describe('a change stays with its user', () => {
  it('a stop waiting behind a slow upload while another user signs in is not sent under that user; it ends the entry when its user is back', async () => {
    const { page, context } = await t.trackPage();
    const since = Date.now();
    await network.lose(context);
    await tap(page, 'Coding', true);
    await segmentsHeld(page, 1);
    await t.control('POST', 'delays', { method: 'POST', path: 'time-tracking/sync-offline/', ms: 6000, times: 1 });
    await network.regain(context);
    await waitFor(async () => (await t.syncRequests()).length === 1, 'the upload under way');
    // The stop is tapped while the upload is on its way, and waits behind it; meanwhile another window
    // signs out and Sam signs in.
    const stopMark = await lastSeq();
    await tile(page, 'Coding').click();
    await shownRunning(page, 'Coding', false);
    const other = await context.newPage();
    await other.goto('/track');
    await t.ready(other);
    await other.getByRole('button', { name: 'Sign Out' }).click();
    await waitForPath(other, '/signin');
    await signIn(other, SAM);
    await waitForPath(other, '/track');
    await answerAgreements(other); // Sam still owes the terms
    await waitFor(async () => (await t.syncRequests())[0].status === 200, 'the upload answered', 15_000);
    await pause(1000);
    const sent = (await t.control('GET', `requests?path=time-tracking/stop/&method=POST&since=${stopMark}`)).requests;
    assert.deepEqual(sent, [], "no stop went out under Sam's session");
    const [kept] = await segmentsHeld(page, 1);
    assert.notEqual(kept.end_time, null, "Alex's stop is kept on the device");
    assert.equal(kept.user_id, 1);
    assert.equal((await t.state()).entries.filter((e) => e.user_id === 2 && Date.parse(e.start_time) >= since - 1000).length, 0);

    // Alex is back: the stop goes to Alex's entry, at the time of the tap.
    await other.getByRole('button', { name: 'Sign Out' }).click();
    await waitForPath(other, '/signin');
    await signIn(other);
    await waitForPath(other, '/track');
    await noSegmentsLeft(other, 15_000);
    const coding = await t.entriesSince(since, 'Coding');
    assert.equal(coding.length, 1, JSON.stringify(coding));
    assert.equal(coding[0].end_time, kept.end_time);
    assert.deepEqual(await t.runningIds(), []);
  });
});

describe('lost answers and repeated requests', () => {
  // The service applies the change; its answer is lost on a closed connection, or the request arrives
  // twice (a browser resends a POST whose kept-alive connection closed). The page settles the change
  // without recording it offline, and the next tap acts on the one entry the service holds.
  const cases = [
    { fault: 'lost-answers', op: 'start' },
    { fault: 'repeats', op: 'start' },
    { fault: 'lost-answers', op: 'switch' },
    { fault: 'repeats', op: 'switch' },
    { fault: 'lost-answers', op: 'stop', parallel: true },
    { fault: 'repeats', op: 'stop', parallel: true },
  ];
  for (const { fault, op, parallel = false } of cases) {
    it(`a ${op} under ${fault}${parallel ? ' (parallel tracking)' : ''}: one entry, and the next tap acts on it`, async () => {
      const { page } = await t.trackPage({ parallel_tracking_enabled: parallel });
      const since = Date.now();
      const [meetings, coding] = [await t.activityId('Meetings'), await t.activityId('Coding')];
      if (op !== 'start') await runningOnline(page, 'Meetings');
      if (op === 'stop') await runningOnline(page, 'Coding');
      // The browser sends a POST again (Chromium up to three more times) when the connection closes
      // without an answer: a lost answer is lost on every try, so the page sees the failure.
      await t.control('POST', fault, { method: 'POST', path: `time-tracking/${op}/`, times: fault === 'lost-answers' ? 4 : 1 });
      const mark = await lastSeq();
      // start: Coding; switch: from Meetings to Coding; stop: Coding, beside Meetings
      await tap(page, 'Coding', op !== 'stop');
      await waitFor(
        async () => (await t.control('GET', `requests?path=time-tracking/${op}/&method=POST&since=${mark}`)).requests.length > 0,
        `the ${op} sent`,
      );
      const expected = op === 'stop' ? [meetings] : [coding];
      await waitFor(async () => JSON.stringify(await t.runningIds()) === JSON.stringify(expected), 'the change applied once');
      await pause(1000);
      await t.control('DELETE', fault);
      assert.deepEqual(await deviceSegments(page), [], 'nothing recorded on the device');
      assert.deepEqual(await t.syncRequests(), [], 'nothing uploaded');
      const list = await t.entriesSince(since, 'Coding');
      assert.equal(list.length, 1, JSON.stringify(list));
      assert.equal(list[0].end_time === null, op !== 'stop');

      // The next tap on Coding acts on that one entry.
      await tap(page, 'Coding', op === 'stop');
      await waitFor(async () => (await t.runningIds()).includes(coding) === (op === 'stop'), 'the next tap applied');
      const after = await t.entriesSince(since, 'Coding');
      assert.equal(after.length, op === 'stop' ? 2 : 1, JSON.stringify(after));
      assert.notEqual(after[0].end_time, null);
      if (op !== 'start') assert.equal((await t.entriesSince(since, 'Meetings')).length, 1);
    });
  }
});

describe('a change on its way when the page goes', () => {
  it('a stop whose request hangs when the page reloads ends the entry at the tap', async () => {
    const { page } = await t.trackPage();
    const since = Date.now();
    await runningOnline(page, 'Coding');
    await t.control('POST', 'delays', { method: 'POST', path: 'time-tracking/stop/', ms: 60_000, times: 1 });
    const mark = await lastSeq();
    await tile(page, 'Coding').click();
    await shownRunning(page, 'Coding', false);
    await waitFor(
      async () => (await t.control('GET', `requests?path=time-tracking/stop/&method=POST&since=${mark}`)).requests.length === 1,
      'the stop on its way',
    );
    const [noted] = await page.evaluate(
      () =>
        new Promise((resolve) => {
          const open = indexedDB.open('qn-offline');
          open.onsuccess = () => {
            const get = open.result.transaction('meta').objectStore('meta').get('inFlightChanges');
            get.onsuccess = () => resolve(get.result?.value ?? []);
          };
        }),
    );
    assert.equal(noted?.kind, 'stop', 'the stop is written down while it is on its way');
    await page.reload();
    await t.ready(page);
    await shownRunning(page, 'Coding', false);
    await waitFor(async () => (await t.runningIds()).length === 0, 'the entry ended on the service');
    const coding = await t.entriesSince(since, 'Coding');
    assert.equal(coding.length, 1, JSON.stringify(coding));
    assert.equal(coding[0].end_time, noted.at, 'it ends at the tap');
    await noSegmentsLeft(page);
  });
});

describe("a tile's figure", () => {
  const seconds = (text) => text.split(':').map(Number).reduce((total, part) => total * 60 + part, 0);

  it('after a relaunch while an entry runs: what ended today plus what runs, counted once', async () => {
    const reported = (await t.api('GET', 'activities/')).find((a) => a.name === 'Coding').todayTrackedTime;
    const ended = reported.hours * 3600 + reported.minutes * 60 + reported.seconds;
    // Coding has run for ten minutes when the program starts (the tile counts from midnight at most).
    await t.control('POST', 'clock', { offset_ms: -600_000 });
    const started = Date.parse((await t.api('POST', 'time-tracking/start/', { activity_id: await t.activityId('Coding') })).start_time);
    await t.control('POST', 'clock', { offset_ms: 0 });
    const expected = () => ended + Math.floor((Date.now() - Math.max(started, new Date().setHours(0, 0, 0, 0))) / 1000);
    const { page, context } = await t.trackPage();
    const check = async (p) => {
      await shownRunning(p, 'Coding');
      const text = await tile(p, 'Coding').getByTestId('tile-time').textContent();
      const shown = seconds(text);
      assert.ok(Math.abs(shown - expected()) <= 3, `shown ${text} (${shown} s), expected about ${expected()} s`);
    };
    await check(page);
    await page.reload();
    await t.ready(page);
    await check(page);
    await check(await secondWindow(context));
    // Stopped on another device: the page adds the ended entry to the figure as the stop arrives, and
    // the tile shows what ran once, before the service's new figure comes (slow here) and after.
    await t.control('POST', 'delays', { method: 'GET', path: 'activities/', ms: 3000, times: 2 });
    await t.api('POST', 'time-tracking/stop/', { activity_id: await t.activityId('Coding') });
    await shownRunning(page, 'Coding', false);
    const ran = (await t.entriesSince(started, 'Coding'))[0];
    const total = ended + Math.round((Date.parse(ran.end_time) - Math.max(started, new Date().setHours(0, 0, 0, 0))) / 1000);
    for (const when of ['as the stop arrives', 'after the new figure']) {
      const text = await tile(page, 'Coding').getByTestId('tile-time').textContent();
      assert.ok(Math.abs(seconds(text) - total) <= 2, `shown ${text} ${when}, expected ${total} s`);
      await pause(3500);
    }
  });
});
