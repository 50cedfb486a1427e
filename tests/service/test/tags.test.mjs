// Tags (rename, colour, delete with its preview and the joins it causes) and the note and tags of a
// running entry, as the editors send them.
import { after, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startDouble } from './helpers.mjs';

const d = await startDouble();
after(() => d.close());
let token;
const api = (method, path, body) => d.api(method, path, { token, body });
const entries = async () => (await d.control('GET', '/state')).entries;

beforeEach(async () => {
  await d.control('POST', '/reset');
  token = (await d.signIn()).access;
});

describe('tags', () => {
  test('a rename and a new colour keep the list sorted; a taken name is refused', async () => {
    const made = await api('POST', 'tags/', { name: 'Billable' });
    assert.equal((await api('PATCH', `tags/${made.body.id}/`, { name: 'Admin', color: '#123456' })).status, 200);
    assert.equal((await api('PATCH', 'tags/2/', { name: 'ADMIN' })).status, 400);
    assert.deepEqual((await api('PATCH', 'tags/2/', { color: '' })).body.color.startsWith('#'), true);
    const list = (await api('GET', 'tags/')).body;
    assert.deepEqual(list.map((t) => [t.name, t.color === '#123456']), [['Admin', true], ['deep-work', false], ['urgent', false]]);
  });

  test('a delete previews the stretches it touches, joins the pair only it kept apart, and tells every connection', async () => {
    const day = '2026-03-02';
    await d.control('POST', '/seed', {
      seed: {
        users: [{ id: 1, email: 'alex@example.com', password: 'Password123!', timezone: 'UTC', settings: { tags_enabled: true } }],
        activities: [{ id: 1, user_id: 1, name: 'Coding' }],
        tags: [{ id: 1, user_id: 1, name: 'client' }, { id: 2, user_id: 1, name: 'deep' }],
        entries: [
          { id: 1, user_id: 1, activity_id: 1, start_time: `${day}T09:00:00Z`, end_time: `${day}T10:00:00Z`, tags: [1, 2] },
          { id: 2, user_id: 1, activity_id: 1, start_time: `${day}T10:00:00Z`, end_time: `${day}T11:00:00Z`, tags: [2] },
          { id: 3, user_id: 1, activity_id: 1, start_time: `${day}T12:00:00Z`, end_time: `${day}T13:00:00Z`, tags: [1] },
        ],
      },
    });
    token = (await d.signIn()).access;
    const s = d.socket(token);
    await s.opened;
    assert.deepEqual((await api('GET', 'tags/1/')).body, { tag_id: 1, name: 'client', color: (await api('GET', 'tags/')).body[0].color, entry_count: 2, would_join_entries: 1 });
    const gone = await api('DELETE', 'tags/1/');
    assert.equal(gone.status, 200);
    assert.deepEqual(gone.body.merged_entry_ids, [2]);
    const changed = await s.next('entries_updated');
    assert.deepEqual(changed.entries.map((e) => [e.id, e.tags.map((t) => t.tag_id)]).sort(), [[1, [2]], [3, []]]);
    assert.deepEqual((await entries()).map((e) => [e.id, e.start_time, e.end_time, e.tags.map((t) => t.tag_id)]), [
      [1, `${day}T09:00:00.000Z`, `${day}T11:00:00.000Z`, [2]],
      [3, `${day}T12:00:00.000Z`, `${day}T13:00:00.000Z`, []],
    ]);
    assert.equal((await api('GET', 'tags/1/')).status, 404);
    s.close();
  });
});

describe('the note and tags of a running entry', () => {
  test('are saved and announced, carried into the activity\'s next entry when kept, and refused past the limits', async () => {
    const s = d.socket(token);
    await s.opened;
    const started = (await api('POST', 'time-tracking/start/', { activity_id: 2 })).body;
    await d.control('POST', '/clock', { advance_ms: 60_000 });
    const body = {
      entry_id: started.id, activity_id: 2, start_time: started.start_time,
      note: 'call with the client', note_kept_with_activity: true, tags: [2, 1], tags_kept_with_activity: true,
    };
    for (const [bad, field] of [
      [{ note: 'x'.repeat(501) }, 'note'],
      [{ tags: Array.from({ length: 11 }, (_, i) => i + 1) }, 'tags'],
      [{ tags: [1, 99] }, 'tags'],
      [{ note_kept_with_activity: 'yes' }, 'note_kept_with_activity'],
    ]) {
      const r = await api('POST', 'time-tracking/update-entry/', { ...body, ...bad });
      assert.equal(r.status, 400, JSON.stringify(bad));
      assert.ok(field in r.body, JSON.stringify(r.body));
    }
    const saved = await api('POST', 'time-tracking/update-entry/', body);
    assert.equal(saved.status, 200);
    assert.equal(saved.body.entry.start_time, started.start_time);
    assert.equal(saved.body.entry.end_time, null);
    const told = await s.next('entry_updated');
    assert.deepEqual([told.entry.note, told.entry.tags.map((t) => t.name).sort()], ['call with the client', ['deep-work', 'urgent']]);

    await api('POST', 'time-tracking/stop/', { activity_id: 2 });
    await d.control('POST', '/clock', { advance_ms: 60_000 });
    const next = (await api('POST', 'time-tracking/start/', { activity_id: 2 })).body;
    assert.equal(next.note, 'call with the client');
    assert.deepEqual(next.tags.map((t) => t.tag_id).sort(), [1, 2]);
    // A kept flag without a note or tags does not hold.
    const cleared = await api('POST', 'time-tracking/update-entry/', {
      entry_id: next.id, activity_id: 2, start_time: next.start_time, note: '', note_kept_with_activity: true, tags: [], tags_kept_with_activity: true,
    });
    assert.deepEqual([cleared.body.entry.note_kept_with_activity, cleared.body.entry.tags_kept_with_activity], [false, false]);
    s.close();
  });
});
