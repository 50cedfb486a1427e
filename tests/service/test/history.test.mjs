// The double's day lists and timeline edits: the rules the history relies on, their refusals, the
// realtime messages to every window of the user, and the stale answer the browser suites use.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { seedByName } from '../src/seed.mjs';
import { addDays, localDate } from '../src/calendar.mjs';
import { startDouble } from './helpers.mjs';

let d;
before(async () => { d = await startDouble(); });
after(() => d.close());

// Alex's catalogue with these entries of yesterday ("HH:mm" and minutes).
async function seedYesterday(entries) {
  const seed = seedByName('default');
  seed.entries = entries.map(([activity_id, at, min], i) => ({ id: i + 1, user_id: 1, activity_id, day: -1, at, min }));
  await d.control('POST', '/seed', { seed });
}

const stored = async (id) => (await d.control('GET', '/state')).entries.find((e) => e.id === id);
const plus = (iso, ms) => new Date(Date.parse(iso) + ms).toISOString();

describe('day lists', () => {
  beforeEach(() => seedYesterday([[2, '09:00', 60], [3, '23:30', 30], [5, '23:45', 60]]));

  test('an entry crossing midnight is clipped to each day with its full times beside; one ending at 00:00 stays on its day', async () => {
    const { access } = await d.signIn();
    const tz = (await d.api('GET', 'auth/profile/', { token: access })).body.timezone;
    const yesterday = localDate(Date.now() - 86_400_000, tz);
    const today = addDays(yesterday, 1);
    const day = async (date) => (await d.api('GET', `time-tracking/entries/by-date/?date=${date}`, { token: access })).body;
    const [y, t] = [await day(yesterday), await day(today)];
    assert.deepEqual(y.map((e) => e.id), [1, 2, 3]);
    assert.deepEqual(t.map((e) => e.id), [3]);
    const crossing = t[0];
    assert.notEqual(crossing.start_time, crossing.full_start_time);
    assert.equal(crossing.end_time, crossing.full_end_time);
    assert.equal(y.find((e) => e.id === 3).full_end_time, crossing.end_time);
    const bad = await d.api('GET', 'time-tracking/entries/by-date/?date=10-01-2024', { token: access });
    assert.equal(bad.status, 400);
  });
});

describe('timeline edits', () => {
  // 09:00–10:00 Coding, 10:00–11:00 Meetings, 13:00–14:00 Reading
  beforeEach(() => seedYesterday([[2, '09:00', 60], [3, '10:00', 60], [5, '13:00', 60]]));

  test('a boundary moves the touching neighbour with it and reaches every window of the user', async () => {
    const { access } = await d.signIn();
    const [a, b] = [d.socket(access), d.socket(access)];
    await Promise.all([a.opened, b.opened]);
    const coding = await stored(1);
    const newTime = plus(coding.end_time, -15 * 60_000);
    const r = await d.api('POST', 'time-tracking/adjust-boundary/', {
      token: access, body: { entry_id: 1, boundary: 'end', new_time: newTime, selected_date: coding.start_time.slice(0, 10) },
    });
    assert.equal(r.status, 200);
    assert.equal((await stored(1)).end_time, newTime);
    assert.equal((await stored(2)).start_time, newTime);
    for (const s of [a, b]) {
      const m = await s.next('entries_adjusted');
      assert.deepEqual([m.entry.id, m.adjacent_entry.id, m.removed_entry_ids], [1, 2, []]);
      s.close();
    }
  });

  test('refusals name the field and change nothing', async () => {
    const { access } = await d.signIn();
    const before = (await d.control('GET', '/state')).entries;
    const [coding, , reading] = before;
    const cases = [
      // shorter than a second
      [{ entry_id: 1, boundary: 'end', new_time: plus(coding.start_time, 500) }, 'new_time'],
      // Reading's start into Meetings (no parallel tracking)
      [{ entry_id: 3, boundary: 'start', new_time: plus(reading.start_time, -150 * 60_000) }, 'conflicts'],
      [{ entry_id: 1, boundary: 'middle', new_time: coding.end_time }, 'boundary'],
      [{ entry_id: 1, boundary: 'end', new_time: plus(new Date().toISOString(), 3_600_000) }, 'new_time'],
    ];
    for (const [body, field] of cases) {
      const r = await d.api('POST', 'time-tracking/adjust-boundary/', { token: access, body: { selected_date: '2024-01-01', ...body } });
      assert.equal(r.status, 400, JSON.stringify(body));
      assert.ok(field in r.body, JSON.stringify(r.body));
    }
    const join = await d.api('POST', 'time-tracking/move-join/', {
      token: access, body: { at: coding.end_time, edges: [{ entry_id: 1, edge: 'end' }, { entry_id: 3, edge: 'start' }] },
    });
    assert.equal(join.status, 400);
    assert.ok(join.body.edges);
    assert.deepEqual((await d.control('GET', '/state')).entries, before);
  });

  test('a partner left shorter than a second is removed; a join moves every edge at its moment', async () => {
    const { access } = await d.signIn();
    const s = d.socket(access);
    await s.opened;
    const meetings = await stored(2);
    const r = await d.api('POST', 'time-tracking/adjust-boundary/', {
      token: access, body: { entry_id: 1, boundary: 'end', new_time: meetings.end_time, selected_date: '2024-01-01' },
    });
    assert.equal(r.status, 200);
    assert.deepEqual(r.body.removed_entry_ids, [2]);
    assert.equal(await stored(2), undefined);
    await s.next('entries_adjusted');

    // Coding now ends at 11:00; move Reading's start to it, then the two together 10 minutes on
    const coding = await stored(1);
    await d.api('POST', 'time-tracking/adjust-boundary/', { token: access, body: { entry_id: 3, boundary: 'start', new_time: coding.end_time, selected_date: '2024-01-01' } });
    await s.next('entries_adjusted');
    const at = plus(coding.end_time, 10 * 60_000);
    const join = await d.api('POST', 'time-tracking/move-join/', {
      token: access, body: { at, edges: [{ entry_id: 1, edge: 'end' }, { entry_id: 3, edge: 'start' }] },
    });
    assert.equal(join.status, 200);
    assert.deepEqual(join.body.entries.map((e) => [e.id, e.id === 1 ? e.end_time : e.start_time]), [[1, at], [3, at]]);
    assert.deepEqual((await s.next('entries_updated')).entries.map((e) => e.id), [1, 3]);
    s.close();
  });

  test('a stale answer tells of the state when the request came, however late it is sent', async () => {
    const { access } = await d.signIn();
    const date = (await stored(1)).full_start_time ?? (await stored(1)).start_time;
    await d.control('POST', '/delays', { method: 'GET', path: 'time-tracking/entries/by-date/', ms: 400, times: 1, stale: true });
    const tz = (await d.api('GET', 'auth/profile/', { token: access })).body.timezone;
    const key = localDate(Date.parse(date), tz);
    const slow = d.api('GET', `time-tracking/entries/by-date/?date=${key}`, { token: access });
    await new Promise((r) => setTimeout(r, 100));
    assert.equal((await d.api('DELETE', 'time-tracking/entries/3/', { token: access })).status, 204);
    assert.deepEqual((await slow).body.map((e) => e.id), [1, 2, 3]);
    const fresh = await d.api('GET', `time-tracking/entries/by-date/?date=${key}`, { token: access });
    assert.deepEqual(fresh.body.map((e) => e.id), [1, 2]);
  });
});
