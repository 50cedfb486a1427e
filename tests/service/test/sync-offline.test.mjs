import { after, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { startDouble } from './helpers.mjs';

const d = await startDouble();
after(() => d.close());
beforeEach(() => d.control('POST', '/reset'));

const at = (minutesAgo) => new Date(Date.now() - minutesAgo * 60_000).toISOString();
const seg = (id, activity, from, to, extra = {}) => ({ client_id: id, server_id: null, activity_id: activity, start_time: at(from), ...(to === null ? {} : { end_time: at(to) }), ...extra });

function upload(token, segments, open = []) {
  const now = new Date().toISOString();
  return d.api('POST', 'time-tracking/sync-offline/', {
    token,
    body: { segments, open_segment: open[0] ?? null, open_segments: open, offline_since: segments[0]?.start_time ?? null, offline_until: now, client_now: now },
  });
}

test('applies valid segments, rejects the others, and answers the running entry', async () => {
  const { access } = await d.signIn();
  const s = d.socket(access);
  await s.opened;
  const open = seg('open-1', 4, 10, null);
  const r = await upload(access, [
    seg('ok-1', 3, 30, 20, { note: 'offline note', tags: [1], tags_kept_with_activity: true }),
    seg('bad-activity', 999, 19, 18),
    seg('grouping', 1, 17, 16),
    seg('too-short', 3, 15, 15),
    seg('overlap', 4, 25, 22),
  ], [open]);
  assert.equal(r.status, 200);
  assert.deepEqual(r.body.applied.sort(), ['ok-1', 'open-1']);
  assert.deepEqual(r.body.rejected.sort(), ['bad-activity', 'grouping', 'overlap', 'too-short']);
  assert.equal(r.body.current_entry.activity_id, 4);
  assert.equal(r.body.current_entry.is_active, true);
  assert.equal(r.body.current_entry.start_time, open.start_time);
  assert.equal((await s.next('tracking_started')).entry.activity_id, 4);

  const day = (await d.api('GET', 'time-tracking/entries/by-date/', { token: access })).body;
  const closed = day.find((e) => e.activity_id === 3 && e.note === 'offline note');
  assert.ok(closed);
  assert.deepEqual(closed.tags.map((t) => t.tag_id), [1]);
  s.close();
});

test('a repeated upload is recognised by client_id and changes nothing', async () => {
  const { access } = await d.signIn();
  const segments = [seg('rep-1', 5, 50, 45)];
  const first = await upload(access, segments);
  const count = (await d.api('GET', 'time-tracking/entries/by-date/', { token: access })).body.length;
  const second = await upload(access, segments);
  assert.deepEqual(second.body.applied, first.body.applied);
  assert.equal((await d.api('GET', 'time-tracking/entries/by-date/', { token: access })).body.length, count);
});

test('a repeat that now ends a stretch sent open ends the entry it became, once', async () => {
  const { access } = await d.signIn();
  const sent = seg('lost-1', 5, 20, null);
  await upload(access, [], [sent]);
  const ended = { ...sent, end_time: at(10) };
  const again = await upload(access, [ended]);
  assert.deepEqual(again.body.applied, ['lost-1']);
  assert.equal(again.body.current_entry, null);
  const day = (await d.api('GET', 'time-tracking/entries/by-date/', { token: access })).body.filter((e) => e.activity_id === 5 && e.start_time === ended.start_time);
  assert.equal(day.length, 1);
  assert.equal(day[0].end_time, ended.end_time);
  // a later start of the activity is not ended by a further repeat
  await d.api('POST', 'time-tracking/start/', { token: access, body: { activity_id: 5 } });
  await upload(access, [ended]);
  assert.equal((await d.api('GET', 'time-tracking/running/', { token: access })).body.length, 1);
});

test('a closed segment that continues a running server entry ends that entry', async () => {
  const { access } = await d.signIn();
  const started = await d.api('POST', 'time-tracking/start/', { token: access, body: { activity_id: 2 } });
  await d.control('POST', '/clock', { advance_ms: 10 * 60_000 });
  const end = new Date(Date.now() + 5 * 60_000).toISOString();
  const now = new Date(Date.now() + 10 * 60_000).toISOString();
  const r = await d.api('POST', 'time-tracking/sync-offline/', {
    token: access,
    body: { segments: [{ client_id: 'cont-1', server_id: started.body.id, activity_id: 2, start_time: started.body.start_time, end_time: end }], open_segment: null, open_segments: [], offline_since: end, offline_until: now, client_now: now },
  });
  assert.deepEqual(r.body.applied, ['cont-1']);
  assert.equal(r.body.current_entry, null);
  const running = await d.api('GET', 'time-tracking/running/', { token: access });
  assert.deepEqual(running.body, []);
});

test('a segment that ends a running entry within a second of its start ends that entry', async () => {
  const { access } = await d.signIn();
  const started = (await d.api('POST', 'time-tracking/start/', { token: access, body: { activity_id: 2 } })).body;
  const end = new Date(Date.parse(started.start_time) + 200).toISOString();
  const r = await upload(access, [{ client_id: 'short-1', server_id: started.id, activity_id: 2, start_time: started.start_time, end_time: end }]);
  assert.deepEqual(r.body.applied, ['short-1']);
  assert.deepEqual((await d.api('GET', 'time-tracking/running/', { token: access })).body, []);
});

test('a body without segments is refused with a field error', async () => {
  const { access } = await d.signIn();
  const r = await d.api('POST', 'time-tracking/sync-offline/', { token: access, body: {} });
  assert.equal(r.status, 400);
  assert.ok(r.body.segments);
});
