import { after, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { SAM, startDouble } from './helpers.mjs';

const d = await startDouble();
after(() => d.close());
beforeEach(() => d.control('POST', '/reset'));

const minute = () => d.control('POST', '/clock', { advance_ms: 60_000 });

describe('start, stop and switch', () => {
  test('each change is answered and broadcast to every socket of the user', async () => {
    const { access } = await d.signIn();
    const a = d.socket(access);
    const b = d.socket(access);
    await Promise.all([a.opened, b.opened]);
    a.send({ type: 'get_current_state' });
    assert.equal((await a.next('current_state')).entry, null);

    const started = await d.api('POST', 'time-tracking/start/', { token: access, body: { activity_id: 2 } });
    assert.equal(started.status, 201);
    assert.equal(started.body.activity_id, 2);
    assert.equal(started.body.is_active, true);
    assert.equal(started.body.end_time, null);
    for (const s of [a, b]) assert.equal((await s.next('tracking_started')).entry.id, started.body.id);

    await minute();
    // Without parallel tracking a start replaces what runs.
    const second = await d.api('POST', 'time-tracking/start/', { token: access, body: { activity_id: 3 } });
    const stopped = await a.next('tracking_stopped');
    assert.equal(stopped.entry.id, started.body.id);
    assert.equal(stopped.entry.duration, 1);
    assert.equal((await a.next('tracking_started')).entry.id, second.body.id);

    await minute();
    const switched = await d.api('POST', 'time-tracking/switch/', { token: access, body: { activity_id: 4 } });
    assert.equal(switched.status, 200);
    assert.equal(switched.body.new_entry.activity_id, 4);
    const msg = await b.next('tracking_switched');
    assert.equal(msg.old_entry.id, second.body.id);
    assert.ok(msg.old_entry.end_time);
    assert.equal(msg.new_entry.id, switched.body.new_entry.id);

    const running = await d.api('GET', 'time-tracking/running/', { token: access });
    assert.deepEqual(running.body.map((e) => e.activity_id), [4]);
    assert.equal((await d.api('GET', 'time-tracking/current/', { token: access })).body.id, switched.body.new_entry.id);

    await minute();
    const stop = await d.api('POST', 'time-tracking/stop/', { token: access });
    assert.equal(stop.status, 200);
    assert.equal((await a.next('tracking_stopped')).entry.activity_id, 4);
    assert.equal((await d.api('POST', 'time-tracking/stop/', { token: access })).status, 404);
    assert.equal((await d.api('GET', 'time-tracking/current/', { token: access })).body, null);
    a.close();
    b.close();
  });

  test('a stretch shorter than a second is discarded, and switching from it changes it in place', async () => {
    const { access } = await d.signIn();
    const s = d.socket(access);
    await s.opened;
    const first = await d.api('POST', 'time-tracking/start/', { token: access, body: { activity_id: 2 } });
    const sw = await d.api('POST', 'time-tracking/switch/', { token: access, body: { activity_id: 3 } });
    assert.equal(sw.body.old_entry, null);
    assert.equal(sw.body.new_entry.id, first.body.id);
    assert.equal(sw.body.new_entry.activity_id, 3);
    await d.api('POST', 'time-tracking/stop/', { token: access, body: { activity_id: 3 } });
    assert.equal((await s.next('entry_deleted')).entry_id, first.body.id);
    s.close();
  });

  test('parallel tracking runs activities side by side; a switch from one leaves the others', async () => {
    const { access } = await d.signIn(SAM);
    await d.api('POST', 'time-tracking/start/', { token: access, body: { activity_id: 7 } });
    await minute();
    await d.api('POST', 'time-tracking/start/', { token: access, body: { activity_id: 8 } });
    const running = await d.api('GET', 'time-tracking/running/', { token: access });
    assert.deepEqual(running.body.map((e) => e.activity_id), [8, 7]);
    const again = await d.api('POST', 'time-tracking/start/', { token: access, body: { activity_id: 7 } });
    assert.equal(again.status, 200);
    assert.equal(again.body.id, running.body[1].id);
    await minute();
    const newAct = await d.api('POST', 'activities/', { token: access, body: { name: 'Reading', assignments: [{ category_id: 4, percentage: 100 }] } });
    assert.equal(newAct.status, 201);
    const sw = await d.api('POST', 'time-tracking/switch/', { token: access, body: { activity_id: newAct.body.id, from_activity_id: 7 } });
    assert.equal(sw.body.old_entry.activity_id, 7);
    const after = await d.api('GET', 'time-tracking/running/', { token: access });
    assert.deepEqual(after.body.map((e) => e.activity_id).sort(), [8, newAct.body.id].sort());
  });

  test('refusals: missing or unknown activity, a grouping activity, another user\'s activity', async () => {
    const { access } = await d.signIn();
    const cases = [
      [{}, 400, 'activity_id'],
      [{ activity_id: 999 }, 404, 'detail'],
      [{ activity_id: 1 }, 400, 'activity_id'],
      [{ activity_id: 7 }, 404, 'detail'],
    ];
    for (const [body, status, key] of cases) {
      const r = await d.api('POST', 'time-tracking/start/', { token: access, body });
      assert.equal(r.status, status, JSON.stringify(body));
      assert.ok(key in r.body, JSON.stringify(r.body));
    }
  });

  test('an edit moves the touching neighbour it names; an overlapping edit is refused and changes nothing', async () => {
    const { access } = await d.signIn();
    const { entries } = await d.control('GET', '/state');
    const meeting = entries.find((e) => e.activity_id === 3);
    const before = entries.find((e) => e.end_time === meeting.start_time);
    const earlier = new Date(Date.parse(meeting.start_time) - 30 * 60_000).toISOString();
    const body = { entry_id: meeting.id, activity_id: 3, start_time: earlier, end_time: meeting.end_time };
    const refused = await d.api('POST', 'time-tracking/update-entry/', { token: access, body });
    assert.equal(refused.status, 400);
    assert.deepEqual(refused.body.conflicts.map((c) => c.entry_id), [before.id]);
    assert.deepEqual((await d.control('GET', '/state')).entries, entries);
    const moved = await d.api('POST', 'time-tracking/update-entry/', { token: access, body: { ...body, move_adjacent_end_ids: [before.id] } });
    assert.equal(moved.status, 200);
    assert.deepEqual(moved.body.adjacent_entries.map((e) => [e.id, e.end_time]), [[before.id, earlier]]);
  });
});

describe('lost answers and repeated requests', () => {
  // Alex runs Coding (2) when each case begins; the change goes to Meetings (3) or stops Coding.
  const cases = [
    ['start', { activity_id: 3 }, [3]],
    ['switch', { activity_id: 3 }, [3]],
    ['stop', { activity_id: 2 }, []],
  ];
  for (const [op, body, runs] of cases) {
    for (const fault of ['lost-answers', 'repeats']) {
      test(`${op} under ${fault}: applied once`, async () => {
        const { access } = await d.signIn();
        await d.api('POST', 'time-tracking/start/', { token: access, body: { activity_id: 2 } });
        await minute();
        const before = (await d.control('GET', '/state')).entries.length;
        const { last_seq: mark } = await d.control('GET', '/requests');
        await d.control('POST', `/${fault}`, { method: 'POST', path: `time-tracking/${op}/`, times: 1 });
        const answer = await d.api('POST', `time-tracking/${op}/`, { token: access, body }).catch((e) => e);
        if (fault === 'lost-answers') assert.ok(answer instanceof Error, 'the connection closes without an answer');
        else assert.ok([200, 201, 404].includes(answer.status), JSON.stringify(answer));
        const { entries } = await d.control('GET', '/state');
        assert.deepEqual(entries.filter((e) => e.end_time === null).map((e) => e.activity_id), runs);
        assert.equal(entries.length, before + (op === 'stop' ? 0 : 1), 'one entry made at most');
        const log = (await d.control('GET', `/requests?path=time-tracking/${op}/&method=POST&since=${mark}`)).requests;
        assert.equal(log.length, fault === 'repeats' ? 2 : 1);
        assert.equal(log.at(-1).status, fault === 'repeats' ? answer.status : null);
        assert.deepEqual((await d.control('GET', `/${fault}`))[fault.replace('-', '_')], [], 'the rule is spent');
      });
    }
  }
});

describe('activity list', () => {
  test("today's tracked time leaves out the part of an entry that still runs", async () => {
    const { access } = await d.signIn();
    const coding = async () => (await d.api('GET', 'activities/', { token: access })).body.find((a) => a.id === 2).todayTrackedTime;
    const seconds = (t) => t.hours * 3600 + t.minutes * 60 + t.seconds;
    const before = seconds(await coding());
    await d.api('POST', 'time-tracking/start/', { token: access, body: { activity_id: 2 } });
    await d.control('POST', '/clock', { advance_ms: 10 * 60_000 });
    assert.equal(seconds(await coding()), before, 'nothing of the running entry');
    await d.api('POST', 'time-tracking/stop/', { token: access, body: { activity_id: 2 } });
    assert.equal(seconds(await coding()), before + 600, 'all of it once it ended');
  });
});

describe('realtime channel', () => {
  test('refuses a socket without a valid token', async () => {
    const s = d.socket('not-a-token');
    await assert.rejects(s.opened, /401/);
  });

  test('answers ping and relays pomodoro states to every window of the user', async () => {
    const { access } = await d.signIn();
    const a = d.socket(access);
    const b = d.socket(access);
    await Promise.all([a.opened, b.opened]);
    a.send({ type: 'ping' });
    await a.next('pong');
    a.send({ type: 'get_pomodoro_state' });
    assert.equal((await a.next('pomodoro_state')).state, null);
    const state = { deviceId: 'dev-a', active: true, phase: 'focus', isPaused: false, focusActivityId: 2, breakActivityId: null, sessionNumber: 1, seriesNumber: 1, phaseStartTime: new Date().toISOString(), phaseDurationMs: 1_500_000, extensionMs: 0 };
    a.send({ type: 'update_pomodoro_state', state });
    assert.deepEqual((await b.next('pomodoro_state_changed')).state, state);
    assert.equal((await a.next('pomodoro_state_changed')).state.deviceId, 'dev-a');
    b.send({ type: 'get_pomodoro_state' });
    assert.equal((await b.next('pomodoro_state')).state.phase, 'focus');
    a.send({ type: 'update_pomodoro_state', state: { deviceId: 'dev-a', phase: 'break' } });
    assert.ok((await a.next('error')).message);
    a.send({ type: 'update_pomodoro_state', state: { deviceId: 'dev-b', active: false } });
    assert.deepEqual((await b.next('pomodoro_state_changed')).state, { deviceId: 'dev-b', active: false });
    a.close();
    b.close();
  });

  test('entry edits reach the channel as change messages', async () => {
    const { access } = await d.signIn();
    const s = d.socket(access);
    await s.opened;
    const day = (await d.api('GET', 'time-tracking/entries/by-date/', { token: access })).body;
    const entry = day.find((e) => e.end_time);
    const start = new Date(Date.parse(entry.start_time) - 60_000).toISOString();
    const upd = await d.api('POST', 'time-tracking/update-entry/', {
      token: access, body: { entry_id: entry.id, activity_id: entry.activity_id, start_time: start, end_time: entry.end_time, note: 'edited' },
    });
    assert.equal(upd.status, 200);
    assert.equal(upd.body.entry.note, 'edited');
    assert.deepEqual(Object.keys(upd.body).sort(), ['adjacent_entries', 'entry', 'merged_entry_ids', 'removed_entry_ids']);
    assert.equal((await s.next('entry_updated')).entry.start_time, start);
    const del = await d.api('DELETE', `time-tracking/entries/${entry.id}/`, { token: access });
    assert.equal(del.status, 204);
    assert.equal((await s.next('entry_deleted')).entry_id, entry.id);
    s.close();
  });
});
