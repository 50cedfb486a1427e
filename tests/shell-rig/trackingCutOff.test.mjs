// A change on its way when the whole program ends, in the real shell (WebKitGTK under Xvfb): a stop
// whose request hangs at the service when the program is killed ends the entry at the time of the
// tap once the program starts again on the same profile. Checked on the service double's entries.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { poll, useShellRig } from './rig.mjs';

const rig = useShellRig();

const state = () => rig.double.control('GET', 'state');
const activityId = async (name) => (await state()).activities.find((a) => a.name === name && a.user_id === 1).id;
const runs = async (id) => (await state()).entries.some((e) => e.activity_id === id && e.end_time === null);
const tileSelector = (id) => `[role="button"][data-activity-id="${id}"]`;
const shownRunning = (id, running) =>
  rig.waitFor(
    ([sel, want]) => document.querySelector(sel)?.getAttribute('data-running') === want,
    `activity ${id} shown ${running ? 'running' : 'stopped'}`,
    15_000,
    [tileSelector(id), String(running)],
  );

/** What the page has written down as on its way to the service. */
const noted = () =>
  rig.evaluate(
    () =>
      new Promise((resolve) => {
        const open = indexedDB.open('qn-offline');
        open.onsuccess = () => {
          const db = open.result;
          const get = db.transaction('meta').objectStore('meta').get('inFlightChanges');
          get.onsuccess = () => (resolve(get.result?.value ?? []), db.close());
          get.onerror = () => (resolve([]), db.close());
        };
        open.onerror = () => resolve([]);
      }),
  );

describe('a change on its way when the program ends', () => {
  it('a stop whose request hangs when the program is killed ends the entry at the tap after the restart', async () => {
    const since = Date.now();
    await rig.start();
    await rig.waitFor(() => document.querySelector('#email'), 'the sign-in form', 20_000);
    await rig.signIn();
    await rig.waitFor(() => document.querySelector('[data-testid="tiles-grid"] [data-activity-id]'), 'the tiles', 20_000);
    await rig.persisted(['access_token', 'user_data']);
    const reading = await activityId('Reading');
    await rig.click(tileSelector(reading));
    await shownRunning(reading, true);
    await poll(() => runs(reading), 'Reading running on the service');
    // Past the repeat window of the tap rule, so the second tap counts.
    await new Promise((resolve) => setTimeout(resolve, 1200));

    await rig.double.control('POST', 'delays', { method: 'POST', path: 'time-tracking/stop/', ms: 60_000, times: 1 });
    const { last_seq: mark } = await rig.double.control('GET', 'requests');
    await rig.click(tileSelector(reading));
    await shownRunning(reading, false);
    await poll(
      async () => (await rig.double.control('GET', `requests?path=time-tracking/stop/&method=POST&since=${mark}`)).requests.length === 1,
      'the stop on its way',
    );
    const [stop] = await poll(async () => {
      const list = await noted();
      return list.length === 1 && list;
    }, 'the stop written down on the device');
    assert.equal(stop.kind, 'stop');

    await rig.kill('SIGKILL');
    assert.ok(await runs(reading), 'the service never got the stop');
    await rig.double.control('DELETE', 'delays');
    await rig.start();
    await rig.waitFor(() => location.pathname === '/track', 'the track page after the restart', 20_000);
    await shownRunning(reading, false);
    await poll(async () => !(await runs(reading)), 'the entry ended on the service', 20_000);
    const ended = (await state()).entries.filter((e) => e.activity_id === reading && Date.parse(e.start_time) >= since - 1000);
    assert.equal(ended.length, 1, JSON.stringify(ended));
    assert.equal(ended[0].end_time, stop.at, 'it ends at the tap');
    assert.deepEqual(await noted(), [], 'nothing left on its way');
  });
});
