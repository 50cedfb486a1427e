// Nothing tracked is lost or counted twice: the track page in Chromium against the service double,
// through lost networks, lost answers, reloads, a second window, partial and refused answers, and the
// realtime channel. Every case asserts on the entries the service stores.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { useRig, waitFor } from './harness.mjs';
import { deviceSegments, network, noSegmentsLeft, pause, segmentsHeld, shownRunning, tile, trackingRig } from './trackingRig.mjs';

const rig = useRig();
const t = trackingRig(rig);

// Offline stretches shorter than a second are not kept, and a tap on the same tile within 400 ms is
// taken for a repeat: taps in these cases are a little further apart.
const TAP_GAP_MS = 1200;


/** Starts `name` offline, then lets the network back with the service slow to answer the upload. */
async function uploadingOfflineStart(name) {
  const { page, context } = await t.trackPage();
  const since = Date.now();
  await network.lose(context);
  await tile(page, name).click();
  await shownRunning(page, name);
  await pause(TAP_GAP_MS);
  await t.control('POST', 'delays', { method: 'POST', path: 'time-tracking/sync-offline/', ms: 1500, times: 1 });
  await network.regain(context);
  await waitFor(async () => (await t.syncRequests()).length === 1, 'the upload under way');
  return { page, context, since };
}

describe('nothing lost', () => {
  it('a start made offline survives a reload and is uploaded exactly once when the network is back', async () => {
    const { page, context, errors } = await t.trackPage();
    const since = Date.now();
    await t.serviceDown();
    await network.lose(context);
    await tile(page, 'Coding').click();
    await shownRunning(page, 'Coding');
    const [held] = await segmentsHeld(page, 1);
    // The page comes back while the service still cannot be reached: the segment and the running
    // tile stay.
    await network.regain(context);
    await page.reload();
    await t.ready(page);
    await shownRunning(page, 'Coding');
    assert.equal((await deviceSegments(page)).length, 1);
    assert.deepEqual(await t.entriesSince(since, 'Coding'), [], 'nothing reached the service yet');

    await t.serviceUp();
    await network.lose(context);
    await network.regain(context);
    await noSegmentsLeft(page);
    const coding = await waitFor(async () => {
      const list = await t.entriesSince(since, 'Coding');
      return list.length > 0 && list;
    }, 'the uploaded entry');
    assert.equal(coding.length, 1);
    assert.equal(coding[0].end_time, null, 'it runs on');
    assert.equal(coding[0].start_time, held.start_time, 'from the tap');
    const applied = (await t.syncRequests()).filter((r) => r.status === 200);
    assert.equal(applied.length, 1, 'one upload carried the segment');
    await shownRunning(page, 'Coding');
    assert.deepEqual(errors, []);
  });

  // The service applies the start and its answer never arrives: the connection drops, or the page
  // gives up waiting. Either way the page asks what runs before it records anything on the device, and
  // the service ends up with one running entry.
  for (const [how, lose] of [
    ['the connection drops', (route) => route.abort('connectionreset')],
    [
      'the page stops waiting',
      (route, page) =>
        new Promise((resolve) => {
          const gaveUp = (request) => {
            if (request !== route.request()) return;
            page.off('requestfailed', gaveUp);
            resolve(route.abort().catch(() => {}));
          };
          page.on('requestfailed', gaveUp);
        }),
    ],
  ]) {
    it(`a start the service applied whose answer is lost (${how}) leaves one entry`, async () => {
      const { page } = await t.trackPage();
      const since = Date.now();
      let lost = null;
      await page.route('**/api/time-tracking/start/', async (route) => {
        if (route.request().method() !== 'POST' || lost) return route.continue();
        lost = { done: route.fetch().then(() => lose(route, page)) };
      });
      await tile(page, 'Coding').click();
      await shownRunning(page, 'Coding');
      await waitFor(() => lost, 'the start sent');
      await lost.done;
      await noSegmentsLeft(page);
      await pause(1000);
      const coding = await t.entriesSince(since, 'Coding');
      assert.equal(coding.length, 1, JSON.stringify(coding));
      assert.equal(coding[0].end_time, null);
      assert.deepEqual(await t.runningIds(), [await t.activityId('Coding')]);
      assert.deepEqual(await t.syncRequests(), [], 'nothing recorded on the device');
      await shownRunning(page, 'Coding');
    });
  }

  it('two windows of one device uploading the same offline start at once make one entry', async () => {
    const { page, context } = await t.trackPage();
    const second = await context.newPage();
    await second.goto('/track');
    await t.ready(second);
    const since = Date.now();
    await network.lose(context);
    await tile(page, 'Exercise').click();
    await shownRunning(page, 'Exercise');
    await segmentsHeld(second, 1); // both windows see the one segment
    // Both windows hear the network return and upload; the service takes its time to answer.
    await t.control('POST', 'delays', { method: 'POST', path: 'time-tracking/sync-offline/', ms: 500, times: 2 });
    await network.regain(context);
    await noSegmentsLeft(page);
    await pause(1000);
    const exercise = await t.entriesSince(since, 'Exercise');
    assert.equal(exercise.length, 1, JSON.stringify(exercise));
    // The windows take turns at the device's segments: the second finds nothing left to send.
    assert.equal((await t.syncRequests()).length, 1, 'one upload reached the service');
    assert.equal(exercise[0].end_time, null);
    await shownRunning(second, 'Exercise');
  });

  it('a partial answer: the rejected segment leaves, the applied one goes, the unanswered one stays for the next upload', async () => {
    const { page, context } = await t.trackPage();
    const since = Date.now();
    const ids = { reading: await t.activityId('Reading'), exercise: await t.activityId('Exercise'), brk: await t.activityId('Break') };
    await network.lose(context);
    for (const name of ['Reading', 'Exercise', 'Break', 'Break']) {
      await tile(page, name).click();
      await pause(TAP_GAP_MS);
    }
    const segments = await segmentsHeld(page, 3);
    const idOf = (activity) => segments.find((s) => s.activity_scoped_id === activity)?.client_id;
    // Meanwhile Reading is deleted on another device, so the service refuses its stretch.
    await t.api('DELETE', `activities/${ids.reading}/?keep_entries=true`);
    // The first upload loses the Break stretch on its way: the service never answers for it.
    let first = null;
    await page.route('**/api/time-tracking/sync-offline/', async (route) => {
      if (first) return route.continue();
      const body = route.request().postDataJSON();
      body.segments = body.segments.filter((s) => s.activity_id !== ids.brk);
      const response = await route.fetch({ postData: JSON.stringify(body) });
      first = await response.json();
      await route.fulfill({ response, json: first });
    });
    await network.regain(context);
    await noSegmentsLeft(page);
    assert.deepEqual(first.rejected, [idOf(ids.reading)]);
    assert.deepEqual(first.applied, [idOf(ids.exercise)]);
    const sent = await t.syncRequests();
    assert.equal(sent.length, 2, 'a second upload');
    const again = sent[1].body;
    assert.deepEqual([...again.segments, ...again.open_segments].map((s) => s.client_id), [idOf(ids.brk)], 'only the unanswered stretch is sent again');
    for (const [activity, count] of [[ids.reading, 0], [ids.exercise, 1], [ids.brk, 1]]) {
      const list = await t.entriesSince(since, activity);
      assert.equal(list.length, count, `${activity}: ${JSON.stringify(list)}`);
      assert.ok(list.every((e) => e.end_time !== null));
    }
  });

  it('a stop made while the upload of its offline start is on its way ends the entry on the service', async () => {
    const { page, context, since } = await uploadingOfflineStart('Meetings');
    await tile(page, 'Meetings').click();
    await shownRunning(page, 'Meetings', false);
    const answered = async (path) =>
      (await t.control('GET', `requests?method=POST&path=${path}`)).requests.filter((r) => r.status !== null);
    await waitFor(async () => (await answered('time-tracking/stop/')).length === 1, 'the stop sent');
    const [upload] = await answered('time-tracking/sync-offline/');
    const [stop] = await answered('time-tracking/stop/');
    assert.ok(stop.seq > upload.seq && upload.status === 200 && stop.status === 200, 'the stop went after the upload');
    assert.deepEqual(await t.runningIds(), []);
    const meetings = await t.entriesSince(since, 'Meetings');
    assert.equal(meetings.length, 1, JSON.stringify(meetings));
    assert.notEqual(meetings[0].end_time, null);
    await noSegmentsLeft(page);
    await pause(500);
    await shownRunning(page, 'Meetings', false);
  });

  it('a stop recorded on the device after the network went during the upload ends the uploaded entry at the tap', async () => {
    const { page, context, since } = await uploadingOfflineStart('Meetings');
    // The network goes while the service takes the upload in: its answer still arrives, the read of what
    // runs that follows it does not, and the stop is recorded on the device.
    await network.lose(context);
    await tile(page, 'Meetings').click();
    await shownRunning(page, 'Meetings', false);
    const stoppedBy = Date.now();
    await waitFor(async () => (await t.syncRequests())[0].status === 200, 'the service to apply the upload');
    const [held] = await waitFor(async () => {
      const list = await deviceSegments(page);
      return list.length === 1 && list[0].end_time !== null && list;
    }, 'the stop held on the device');
    await network.regain(context);
    await noSegmentsLeft(page);
    await waitFor(async () => (await t.runningIds()).length === 0, 'the entry stopped on the service');
    const meetings = await t.entriesSince(since, 'Meetings');
    assert.equal(meetings.length, 1, JSON.stringify(meetings));
    assert.equal(meetings[0].end_time, held.end_time, 'it ends when the stop was tapped');
    assert.ok(Date.parse(held.end_time) <= stoppedBy);
    await shownRunning(page, 'Meetings', false);
  });
});

describe('refusals', () => {
  for (const [what, prepare, message] of [
    [
      'a refused start',
      async () => {
        await t.control('POST', 'forced', { method: 'POST', path: 'time-tracking/start/', status: 400, body: { detail: 'Tracking is paused for this account.' }, times: 1 });
        return 'Reading';
      },
      'Tracking is paused for this account.',
    ],
    [
      'a sixth activity beside five running (parallel limit)',
      async () => {
        await t.api('PATCH', 'auth/profile/', { parallel_tracking_enabled: true });
        await t.api('POST', 'activities/', { name: 'Piano', trackable: true });
        for (const name of ['Coding', 'Meetings', 'Exercise', 'Reading', 'Break']) {
          await t.api('POST', 'time-tracking/start/', { activity_id: await t.activityId(name) });
        }
        return 'Piano';
      },
      'You can track up to 5 activities at once.',
    ],
  ]) {
    it(`${what} is rolled back with the service's message`, async () => {
      const name = await prepare();
      const before = await t.runningIds();
      const { page } = await t.trackPage();
      await tile(page, name).click();
      await page.getByRole('alert').filter({ hasText: message }).waitFor();
      await shownRunning(page, name, false);
      assert.deepEqual(await t.runningIds(), before, 'the service holds what it held');
      assert.deepEqual(await deviceSegments(page), [], 'nothing recorded offline');
    });
  }
});

describe('realtime channel', () => {
  it('a change made on another connection appears, also after the channel dropped and came back', async () => {
    const { page } = await t.trackPage();
    await waitFor(async () => (await t.channels()).length === 1, 'the realtime channel');
    // The engine's first read of the running list (as it starts) may come after the channel opened.
    await waitFor(
      async () => (await t.control('GET', 'requests?path=time-tracking/running/&method=GET')).requests.some((r) => r.status !== null),
      "the engine's first read of the running list",
    );
    // Heard on the channel, not read: the page asks for the running list only after changes of its own.
    const heard = async (change) => {
      const { requests } = await t.control('GET', 'requests');
      const mark = requests.at(-1)?.seq ?? 0;
      await change();
      const reads = (await t.control('GET', `requests?path=time-tracking/running/&method=GET&since=${mark}`)).requests;
      assert.deepEqual(reads, [], 'no read of the running list');
    };
    await heard(async () => {
      await t.api('POST', 'time-tracking/start/', { activity_id: await t.activityId('Reading') });
      await shownRunning(page, 'Reading');
    });
    const dropped = new Set((await t.channels()).map((c) => c.id));
    await t.control('POST', 'ws/drop', { email: 'alex@example.com' });
    const { last_seq: beforeDrop } = await t.control('GET', 'requests');
    await waitFor(async () => {
      const open = await t.channels();
      return open.length === 1 && !dropped.has(open[0].id);
    }, 'the channel to reconnect');
    // once back, the page reads what it may have missed meanwhile, once
    await waitFor(
      async () => (await t.control('GET', `requests?path=time-tracking/running/&method=GET&since=${beforeDrop}`)).requests.length === 1,
      'one read after the reconnect',
    );
    await heard(async () => {
      await t.api('POST', 'time-tracking/stop/', { activity_id: await t.activityId('Reading') });
      await shownRunning(page, 'Reading', false);
    });
    assert.deepEqual(await t.runningIds(), []);
  });
});
