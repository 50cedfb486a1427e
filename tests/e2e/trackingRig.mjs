// What the tracking suites need beyond the harness: the service's stored entries, calls on another
// connection (a second device of the same user), the track page signed in, its tiles, the device's
// offline segments, and the network going away and coming back.
import assert from 'node:assert/strict';
import { API_PORT, SEED_USER, signIn, waitFor, waitForPath } from './harness.mjs';

export const API = `http://127.0.0.1:${API_PORT}/api/`;

export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export function trackingRig(rig) {
  const control = (...args) => rig.double.control(...args);
  const state = () => control('GET', 'state');

  /** A request on a connection of its own, as another device of the seed user would send it. */
  async function api(method, route, body) {
    const { tokens } = await control('POST', 'tokens/issue', { email: SEED_USER.email });
    const response = await fetch(new URL(route, API), {
      method,
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${tokens.access}` },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    assert.ok(response.ok, `${method} ${route}: ${response.status}`);
    return response.status === 204 ? null : response.json();
  }

  const activityId = async (name) => (await state()).activities.find((a) => a.name === name && a.user_id === 1).id;

  /** The seed user's entries of an activity that began at or after `since` (ms). */
  async function entriesSince(since, activity) {
    const id = typeof activity === 'number' ? activity : await activityId(activity);
    return (await state()).entries.filter((e) => e.activity_id === id && Date.parse(e.start_time) >= since - 1000);
  }

  /** The seed user's activities that run on the service. */
  async function runningIds() {
    const { activities, entries } = await state();
    const mine = new Set(activities.filter((a) => a.user_id === 1).map((a) => a.id));
    return entries.filter((e) => e.end_time === null && mine.has(e.activity_id)).map((e) => e.activity_id).sort((a, b) => a - b);
  }

  const syncRequests = async () => (await control('GET', 'requests?path=time-tracking/sync-offline/&method=POST')).requests;

  async function trackPage(profile) {
    if (profile) await api('PATCH', 'auth/profile/', profile);
    const tab = await rig.page();
    await signIn(tab.page);
    await waitForPath(tab.page, '/track');
    await ready(tab.page);
    return tab;
  }

  async function ready(page) {
    await page.getByRole('heading', { name: 'Track Activities', level: 1 }).waitFor();
    await page.getByTestId('tiles-grid').waitFor();
  }

  /** The open realtime sockets. */
  const channels = async () => (await control('GET', 'ws/clients')).clients;

  return {
    control,
    state,
    api,
    activityId,
    entriesSince,
    runningIds,
    syncRequests,
    trackPage,
    ready,
    channels,
    /** The service stops answering: connections refused, sockets dropped. */
    serviceDown: () => control('POST', 'network/down', { mode: 'refuse' }),
    serviceUp: () => control('POST', 'network/up'),
  };
}

export const tile = (page, name) => page.locator(`[role="button"][aria-label="${name}"]`);

export const shownRunning = (page, name, running = true) =>
  page.locator(`[role="button"][aria-label="${name}"][data-running="${running}"]`).waitFor();

/** The offline segments this device holds (every page of the context shares them). */
export function deviceSegments(page) {
  return page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open('qn-offline');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          if (!db.objectStoreNames.contains('segments')) {
            db.close();
            resolve([]);
            return;
          }
          const all = db.transaction('segments').objectStore('segments').getAll();
          all.onsuccess = () => {
            db.close();
            resolve(all.result);
          };
          all.onerror = () => reject(all.error);
        };
      }),
  );
}

/** Waits until the device holds `count` offline segments, and gives them. */
export const segmentsHeld = (page, count, timeout) =>
  waitFor(
    async () => {
      const list = await deviceSegments(page);
      return list.length === count && list;
    },
    `${count} offline segment(s) on the device`,
    timeout,
  );
export const noSegmentsLeft = (page, timeout) => segmentsHeld(page, 0, timeout);

/** Whether each page of the context says it is online. */
const onLine = (context) => Promise.all(context.pages().map((page) => page.evaluate(() => navigator.onLine).catch(() => null)));

/** The event the system sends a page whose network came or went, to the pages where the browser did not. */
async function announce(context, online, fired) {
  for (const [i, page] of context.pages().entries()) {
    if (fired[i]) continue;
    await page.evaluate((on) => window.dispatchEvent(new Event(on ? 'online' : 'offline')), online).catch(() => {});
  }
}

/**
 * The device loses its network (every page of the context) and gets it back. Coming back fires the
 * browser's "online" event, which is what tells the pages to try the service again. On a host whose
 * only network is loopback (a private network namespace) the browser reports offline throughout and
 * fires neither event: there they are sent as the system would.
 */
export const network = {
  async lose(context) {
    const before = await onLine(context);
    await context.setOffline(true);
    await announce(context, false, before.map((was) => was === true));
  },
  async regain(context) {
    await context.setOffline(false);
    await announce(context, true, (await onLine(context)).map((now) => now === true));
  },
};
