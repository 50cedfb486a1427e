// The core tracking paths in the real shell (WebKitGTK under Xvfb), driven with real X input and
// checked on the service double's stored entries: signing in through the form; a tap starts, a tap on
// another activity switches, a tap on the running one stops; a start while the service is
// unreachable survives a reload and a killed program, and uploads exactly once when the program
// starts again with the service back; and the first day of the week that WebKit's locale gives
// reaches the service.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { poll, useShellRig } from './rig.mjs';

const rig = useShellRig();

const state = () => rig.double.control('GET', 'state');
const activityId = async (name) => (await state()).activities.find((a) => a.name === name && a.user_id === 1).id;
/** The seed user's activities that run on the service. */
async function runningIds() {
  const { activities, entries } = await state();
  const mine = new Set(activities.filter((a) => a.user_id === 1).map((a) => a.id));
  return entries.filter((e) => e.end_time === null && mine.has(e.activity_id)).map((e) => e.activity_id).sort((a, b) => a - b);
}
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

const tileSelector = (id) => `[role="button"][data-activity-id="${id}"]`;
const shownRunning = (id, running = true) =>
  rig.waitFor(
    ([sel, want]) => document.querySelector(sel)?.getAttribute('data-running') === want,
    `activity ${id} shown ${running ? 'running' : 'stopped'}`,
    15_000,
    [tileSelector(id), String(running)],
  );

/** The program signed in on the track page, with the session written to disk. */
async function signedIn() {
  await rig.start();
  await rig.waitFor(() => document.querySelector('#email'), 'the sign-in form', 20_000);
  await rig.signIn();
  await rig.waitFor(() => document.querySelector('[data-testid="tiles-grid"] [data-activity-id]'), 'the tiles', 20_000);
  await rig.persisted(['access_token', 'user_data']);
}

describe('tracking in the real shell', () => {
  it('a tap starts, a tap on another activity switches, a tap on the running one stops, each on the service', async () => {
    await signedIn();
    const [reading, exercise] = [await activityId('Reading'), await activityId('Exercise')];

    await rig.click(tileSelector(reading));
    await shownRunning(reading);
    await poll(async () => same(await runningIds(), [reading]), 'Reading running on the service');

    await rig.click(tileSelector(exercise));
    await shownRunning(exercise);
    await shownRunning(reading, false);
    await poll(async () => same(await runningIds(), [exercise]), 'the switch to Exercise on the service');
    const readingEntries = (await state()).entries.filter((e) => e.activity_id === reading && e.end_time !== null);
    assert.ok(readingEntries.length >= 1, 'the entry of Reading was ended');

    // Past the repeat window of the tap rule, so the second tap counts.
    await new Promise((resolve) => setTimeout(resolve, 450));
    await rig.click(tileSelector(exercise));
    await shownRunning(exercise, false);
    await poll(async () => same(await runningIds(), []), 'nothing running on the service');
  });

  it('a start while the service is unreachable survives a reload and a killed program, then uploads once', async () => {
    await signedIn();
    const reading = await activityId('Reading');
    await rig.double.control('POST', 'network/down', { mode: 'refuse' });
    const tappedAt = Date.now();
    await rig.click(tileSelector(reading));
    await shownRunning(reading);
    // The segment is on the device before the page goes away.
    await rig.waitFor(
      () =>
        new Promise((resolve) => {
          const open = indexedDB.open('qn-offline');
          open.onsuccess = () => {
            const db = open.result;
            if (!db.objectStoreNames.contains('segments')) return resolve(false), db.close();
            const all = db.transaction('segments').objectStore('segments').getAll();
            all.onsuccess = () => (resolve(all.result.length > 0), db.close());
            all.onerror = () => (resolve(false), db.close());
          };
          open.onerror = () => resolve(false);
        }),
      'the offline segment on the device',
    );

    await rig.evaluate(() => {
      location.reload();
    });
    await rig.waitFor(() => document.readyState === 'complete' && location.pathname === '/track', 'the reloaded track page', 20_000);
    await shownRunning(reading);

    await rig.kill('SIGKILL');
    assert.deepEqual(await runningIds(), [], 'nothing reached the service while it was down');
    await rig.double.control('POST', 'network/up');
    await rig.start();
    await rig.waitFor(() => location.pathname === '/track', 'the track page after the restart', 20_000);
    await shownRunning(reading);

    await poll(async () => same(await runningIds(), [reading]), 'the uploaded entry on the service', 20_000);
    const { requests } = await rig.double.control('GET', 'requests?path=time-tracking/sync-offline/&method=POST');
    assert.equal(requests.length, 1, 'one upload');
    const entries = (await state()).entries.filter((e) => e.activity_id === reading && Date.parse(e.start_time) >= tappedAt - 2000);
    assert.equal(entries.length, 1, 'one entry');
    assert.ok(Math.abs(Date.parse(entries[0].start_time) - tappedAt) < 2000, 'the entry starts at the tap');
  });

  // WebKit takes the language from the environment and its own locale data, not Chromium's.
  it('the first day of the week of WebKit\'s locale goes with the week figures', async () => {
    await signedIn();
    // WebKitGTK names the language of the C library's locale: "en-US" for en_US (and for any locale
    // this machine has not installed), the bare "C" under the C.UTF-8 locale, which is no language tag at
    // all and gives no week (Monday then).
    const cases = [
      { LANG: 'en_US.UTF-8', language: 'en-US', weekStartDay: '0' },
      { LANG: 'C.UTF-8', language: 'C', weekStartDay: '1' },
    ];
    for (const { LANG, language, weekStartDay } of cases) {
      await rig.restart({ env: { LANG, LANGUAGE: '', LC_ALL: '' } });
      assert.equal(await rig.evaluate(() => navigator.language), language);
      await rig.waitFor(() => document.querySelector('[role="tablist"][aria-label="Time period"]'), 'the period tabs', 20_000);
      await rig.double.control('DELETE', 'requests');
      await rig.click('[role="tablist"][aria-label="Time period"] [role="tab"]:nth-child(2)');
      const request = await poll(
        async () => (await rig.double.control('GET', 'requests?path=statistics/*&method=GET')).requests.find((r) => r.query.period_type === 'week'),
        `the week figures under ${LANG}`,
      );
      assert.equal(request.query.week_start_day, weekStartDay, `${LANG}: ${JSON.stringify(request.query)}`);
      // Back to the day, which the page remembers.
      await rig.click('[role="tablist"][aria-label="Time period"] [role="tab"]:nth-child(1)');
      await rig.waitFor(() => localStorage.getItem('activities-time-period') === 'day', 'the day chosen');
      await rig.persisted(['activities-time-period']);
    }
  });
});
