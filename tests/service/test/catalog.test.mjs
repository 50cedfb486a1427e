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
const api = (method, path, body) => d.api(method, path, { token, body });

describe('activities', () => {
  test('a new activity is validated field by field', async () => {
    const cases = [
      [{}, 'name'],
      [{ name: 'X', parent_id: 999 }, 'parent_id'],
      [{ name: 'X', assignments: [{ category_id: 1, percentage: 60 }] }, 'assignments'],
      [{ name: 'X', assignments: [{ category_id: 1, percentage: 50 }, { category_id: 1, percentage: 50 }] }, 'assignments'],
      [{ name: 'X', goal: { goalType: 'most', targetMinutes: 30, periodType: 'daily' } }, 'goal'],
      [{ name: 'X', goal: { goalType: 'minimum', targetMinutes: 2000, periodType: 'daily' } }, 'goal'],
    ];
    for (const [body, field] of cases) {
      const r = await api('POST', 'activities/', body);
      assert.equal(r.status, 400, JSON.stringify(body));
      assert.deepEqual(Object.keys(r.body), [field], JSON.stringify(r.body));
      assert.equal(typeof r.body[field][0], 'string');
    }
    const weekly = await api('POST', 'activities/', {
      name: 'Piano', parent_id: null, trackable: true, assignments: [{ category_id: 3, percentage: 100 }],
      goal: { goalType: 'minimum', targetMinutes: 0, periodType: 'weekly', customSchedule: { type: 'weekly', schedule: { monday: 30, thursday: 45 } } },
    });
    assert.equal(weekly.status, 201);
    assert.equal(weekly.body.goal.targetMinutes, 75);
    assert.deepEqual(weekly.body.assignments, [{ category_id: 3, category_name: 'Personal', percentage: 100 }]);
    assert.equal(weekly.body.order, 4);
  });

  test('deleting an activity with time asks first, then keeps or drops its entries', async () => {
    const check = await api('DELETE', 'activities/1/?cascade=true');
    assert.equal(check.status, 409);
    assert.equal(check.body.time_entry_count, 4);
    assert.ok(check.body.tracked_seconds > 0);
    const soft = await api('DELETE', 'activities/3/?cascade=true&keep_entries=true');
    assert.equal(soft.status, 204);
    const list = (await api('GET', 'activities/')).body;
    assert.ok(!list.some((a) => a.id === 3));
    const hard = await api('DELETE', 'activities/4/?cascade=true&force=true');
    assert.equal(hard.status, 204);
    const { entries } = await d.control('GET', '/state');
    assert.ok(entries.some((e) => e.activity_id === 3));
    assert.ok(!entries.some((e) => e.activity_id === 4));
  });

  test('reorder moves an activity under a new parent and answers the whole tree', async () => {
    const r = await api('POST', 'activities/reorder/', { activity_id: 5, new_parent_id: 1, new_order: 0 });
    assert.equal(r.status, 200);
    const under = r.body.activities.filter((a) => a.parent_id === 1).map((a) => [a.id, a.order]);
    assert.deepEqual(under, [[5, 0], [2, 1], [3, 2]]);
    const cycle = await api('POST', 'activities/reorder/', { activity_id: 1, new_parent_id: 2, new_order: 0 });
    assert.equal(cycle.status, 400);
  });
});

describe('tags and categories', () => {
  test('names are unique ignoring case and limited in length', async () => {
    assert.equal((await api('POST', 'tags/', { name: 'Deep-Work', color: null })).status, 400);
    assert.equal((await api('POST', 'tags/', { name: 'x'.repeat(31) })).status, 400);
    const ok = await api('POST', 'tags/', { name: 'focus' });
    assert.equal(ok.status, 201);
    assert.ok(ok.body.color.startsWith('#'));
    assert.equal((await api('POST', 'categories/', { name: 'work', color: '#000000' })).status, 400);
    const reorder = await api('POST', 'categories/reorder/', { category_id: 3, new_order: 0 });
    assert.deepEqual(reorder.body.categories.map((c) => c.id), [3, 1, 2]);
  });
});

describe('statistics', () => {
  test('minutes by activity and category, with time on two activities at once counted once', async () => {
    const day = '2026-03-02';
    await d.control('POST', '/seed', {
      seed: {
        users: [{ id: 1, email: 'alex@example.com', password: 'Password123!', timezone: 'UTC', settings: { parallel_tracking_enabled: true } }],
        categories: [{ id: 1, user_id: 1, name: 'Work', color: '#111111' }],
        activities: [
          { id: 1, user_id: 1, name: 'A', assignments: [[1, 100]] },
          { id: 2, user_id: 1, name: 'B', assignments: [[1, 50]] },
        ],
        entries: [
          { user_id: 1, activity_id: 1, start_time: `${day}T09:00:00Z`, end_time: `${day}T10:00:00Z` },
          { user_id: 1, activity_id: 2, start_time: `${day}T09:30:00Z`, end_time: `${day}T10:30:00Z` },
        ],
      },
    });
    token = (await d.signIn()).access;
    const byActivity = await api('GET', `statistics/?group_by=activity&period_type=day&date=${day}`);
    assert.deepEqual(byActivity.body.items.map((i) => [i.id, i.minutes]), [[1, 60], [2, 60]]);
    assert.equal(byActivity.body.total_minutes, 90);
    assert.equal(byActivity.body.summed_minutes, 120);
    assert.equal(byActivity.body.parallel_minutes, 30);
    assert.deepEqual(byActivity.body.period, { start: day, end: day });
    const byCategory = await api('GET', `statistics/?group_by=category&period_type=week&date=${day}&percentage_base=all_time`);
    assert.deepEqual(byCategory.body.items.map((i) => [i.id, i.minutes, i.percentage]), [[1, 90, 75], [null, 30, 25]]);
    const history = await api('GET', 'statistics/history/?item_type=activity&item_id=1&period_type=day&count=3');
    assert.equal(history.body.data_points.length, 3);
    assert.equal(history.body.item.name, 'A');
  });
});
