// What the settings pages use of the service: profile settings, categories, tag deletion, personal
// access tokens and assistant connections.
import { after, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startDouble } from './helpers.mjs';

const d = await startDouble();
after(() => d.close());
let token;
beforeEach(async () => {
  await d.control('POST', '/reset');
  token = (await d.signIn()).access;
});
const api = (method, path, body, as = token) => d.api(method, path, { token: as, body });

describe('profile settings', () => {
  const cases = [
    ['use_categories', false, 'yes'],
    ['notes_enabled', true, 1],
    ['tags_enabled', false, null],
    ['tracking_band_enabled', true, 'true'],
    ['parallel_tracking_enabled', true, 0],
    ['goal_remaining_enabled', false, []],
    ['support_button_enabled', false, 'off'],
    ['pomodoro_enabled', false, 'on'],
    ['pomodoro_focus_duration', 120, 121],
    ['pomodoro_short_break_duration', 60, 0],
    ['pomodoro_long_break_duration', 1, 25.5],
    ['pomodoro_sessions_before_long_break', 10, 11],
    ['pomodoro_auto_switch_mode', false, 'false'],
    ['pomodoro_extra_focus_minutes', 60, 61],
    ['pomodoro_extra_break_minutes', 1, -1],
    ['pomodoro_prompt_activity_switch', false, 2],
    ['pomodoro_stop_tracking_with_session', true, {}],
    ['pomodoro_sound_focus_end', 'beep', 'klaxon'],
    ['pomodoro_sound_break_end', 'tiny-bell', ''],
    ['pomodoro_sound_extra_time', 'chime', 7],
  ];
  for (const [key, good, bad] of cases) {
    test(`${key}: ${JSON.stringify(good)} is stored, ${JSON.stringify(bad)} refused under the key`, async () => {
      const ok = await api('PATCH', 'auth/profile/', { [key]: good });
      assert.equal(ok.status, 200);
      assert.equal(ok.body.user[key], good);
      const refused = await api('PATCH', 'auth/profile/', { [key]: bad });
      assert.equal(refused.status, 400);
      assert.ok(refused.body[key], `a message under ${key}`);
      assert.equal((await api('GET', 'auth/profile/')).body.user[key], good);
    });
  }
});

describe('categories', () => {
  test('a category that activities carry is refused with a message, an unused one goes', async () => {
    const refused = await api('DELETE', 'categories/2/');
    assert.equal(refused.status, 409);
    assert.match(refused.body.detail, /^Health is still used by 2 activities/);
    assert.equal((await api('GET', 'categories/')).body.length, 3);

    const made = await api('POST', 'categories/', { name: 'Errands', color: null });
    assert.equal(made.status, 201);
    assert.equal((await api('DELETE', `categories/${made.body.id}/`)).status, 204);
    assert.equal((await api('DELETE', 'categories/2/?force=true')).status, 204);
    assert.deepEqual((await api('GET', 'categories/')).body.map((c) => c.name), ['Work', 'Personal']);
  });

  test('reorder answers the whole list in its new order', async () => {
    const r = await api('POST', 'categories/reorder/', { category_id: 3, new_order: 0 });
    assert.deepEqual(r.body.categories.map((c) => c.id), [3, 1, 2]);
    assert.equal(r.body.rebalanced, false);
  });
});

describe('tag deletion', () => {
  test('the preview counts carrying stretches and the pairs only this tag keeps apart; delete joins them', async () => {
    const day = new Date(Date.now() - 3 * 86_400_000).toISOString().slice(0, 10);
    const at = (hh) => new Date(`${day}T${hh}:00:00Z`).toISOString();
    const tag = (await api('POST', 'tags/', { name: 'billable' })).body;
    for (const [from, to, tags] of [['08', '09', [tag.id]], ['09', '10', []]]) {
      const r = await api('POST', 'time-tracking/create-entry/', { activity_id: 6, start_time: at(from), end_time: at(to), tags: tags.length ? tags : undefined });
      assert.equal(r.status, 201, JSON.stringify(r.body));
    }
    const preview = await api('GET', `tags/${tag.id}/`);
    assert.equal(preview.body.entry_count, 1);
    assert.equal(preview.body.would_join_entries, 1);
    const gone = await api('DELETE', `tags/${tag.id}/`);
    assert.equal(gone.body.merged_entry_ids.length, 1);
    assert.equal((await api('GET', 'tags/')).body.some((t) => t.id === tag.id), false);
  });
});

describe('personal access tokens', () => {
  test('the value comes once; the list has the hint, the use and the revocation', async () => {
    const made = await api('POST', 'tokens/', { name: '  Weekly report  ', scopes: ['time:read'] });
    assert.equal(made.status, 201);
    assert.match(made.body.value, /^qn_/);
    assert.equal(made.body.name, 'Weekly report');
    assert.equal(made.body.hint, made.body.value.slice(-4));

    const listed = (await api('GET', 'tokens/')).body;
    assert.equal(JSON.stringify(listed).includes(made.body.value), false, 'the list never holds a value');
    assert.deepEqual(listed.scopes.map((s) => s.scope), ['time:read', 'time:write', 'structure:read', 'structure:write']);
    assert.equal(listed.tokens[0].last_used_at, null);

    assert.equal((await api('GET', 'activities/', undefined, made.body.value)).status, 200);
    assert.equal((await api('PATCH', 'auth/profile/', { notes_enabled: false }, made.body.value)).status, 401);
    const used = (await api('GET', 'tokens/')).body.tokens.find((t) => t.id === made.body.id);
    assert.ok(used.last_used_at);

    assert.equal((await api('DELETE', `tokens/${made.body.id}/`)).status, 204);
    const revoked = (await api('GET', 'tokens/')).body.tokens.find((t) => t.id === made.body.id);
    assert.ok(revoked.revoked_at);
    assert.equal((await api('GET', 'activities/', undefined, made.body.value)).status, 401);
    assert.equal((await api('DELETE', `tokens/${made.body.id}/`)).status, 404);
  });

  test('a token needs a name and at least one known scope', async () => {
    const r = await api('POST', 'tokens/', { name: ' ', scopes: [] });
    assert.equal(r.status, 400);
    assert.ok(r.body.name && r.body.scopes);
  });
});

describe('assistant connections', () => {
  test('listed with the assistant address, and withdrawn', async () => {
    const list = (await api('GET', 'oauth/connections/')).body;
    assert.deepEqual(list.connections, [{ id: 1, client_name: 'Claude', scopes: ['time:read', 'structure:read'] }]);
    assert.match(list.mcp_server_url, /^http:\/\/127\.0\.0\.1:\d+\/api\/mcp\/$/);
    assert.equal((await api('DELETE', 'oauth/connections/1/')).status, 204);
    assert.deepEqual((await api('GET', 'oauth/connections/')).body.connections, []);
    assert.equal((await api('DELETE', 'oauth/connections/1/')).status, 404);
  });
});
