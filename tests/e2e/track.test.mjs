// The track page against the service double: taps start, stop and run in parallel, a dragged tile
// keeps its place over a reload, a short pomodoro phase ends as the profile says, the sounds load.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { apiAs, signIn, useRig, waitFor, waitForPath } from './harness.mjs';

const rig = useRig();
const api = (method, route, body) => apiAs(rig.double, method, route, body);

const state = () => rig.double.control('GET', 'state');
const runningIds = async () =>
  (await state()).entries.filter((e) => e.end_time === null).map((e) => e.activity_id).sort((a, b) => a - b);
const activityId = async (name) => (await state()).activities.find((a) => a.name === name && a.user_id === 1).id;

async function trackPage(profile) {
  if (profile) await api('PATCH', 'auth/profile/', profile);
  const tab = await rig.page();
  await signIn(tab.page);
  await waitForPath(tab.page, '/track');
  await tab.page.getByRole('heading', { name: 'Track Activities', level: 1 }).waitFor();
  await tab.page.getByTestId('tiles-grid').waitFor();
  return tab;
}

const tile = (page, name) => page.locator(`[role="button"][aria-label="${name}"]`);

describe('track page', () => {
  it('a tap starts the activity with a ticking clock and the service holds it; a second tap stops it', async () => {
    const { page, errors, violations } = await trackPage();
    const reading = tile(page, 'Reading');
    const id = await activityId('Reading');
    await reading.click();
    await page.locator('[aria-label="Reading"][data-running="true"]').waitFor();
    await waitFor(async () => (await runningIds()).includes(id), 'a running entry on the service');
    const time = reading.getByTestId('tile-time');
    const first = await time.textContent();
    await page.waitForFunction(
      ([text]) => document.querySelector('[aria-label="Reading"] [data-testid="tile-time"]')?.textContent !== text,
      [first],
      { timeout: 5000 },
    );
    await page.waitForTimeout(450); // past the repeat window of the tap rule
    await reading.click();
    await page.locator('[aria-label="Reading"][data-running="false"]').waitFor();
    await waitFor(async () => !(await runningIds()).includes(id), 'the entry stopped on the service');
    assert.deepEqual(errors, []);
    assert.deepEqual(violations, []);
  });

  it('with parallel tracking on, a tap on a second activity runs it beside the first', async () => {
    const { page } = await trackPage({ parallel_tracking_enabled: true });
    await tile(page, 'Reading').click();
    await page.locator('[aria-label="Reading"][data-running="true"]').waitFor();
    await tile(page, 'Exercise').click();
    await page.locator('[aria-label="Exercise"][data-running="true"]').waitFor();
    const ids = [await activityId('Exercise'), await activityId('Reading')].sort((a, b) => a - b);
    await waitFor(async () => JSON.stringify(await runningIds()) === JSON.stringify(ids), 'two running entries');
    assert.equal(await page.locator('[aria-label="Reading"][data-running="true"]').count(), 1);
  });

  it('a dragged tile is stored on the service in its new cell and keeps it over a reload', async () => {
    const { page } = await trackPage();
    const id = await activityId('Break');
    // Automatic placement stores every tile first.
    const placed = await waitFor(async () => {
      const tiles = (await state()).tile_positions['1'];
      return tiles?.some((p) => p.activityId === id) && tiles;
    }, 'the automatic placement');
    const grid = page.locator('[data-tile-size]');
    const size = Number(await grid.getAttribute('data-tile-size'));
    const columns = Number(await grid.getAttribute('data-columns'));
    const box = await grid.boundingBox();
    const from = await tile(page, 'Break').boundingBox();
    // The first cell of the third row is always empty (two rows are drawn past the last tile).
    const target = { x: box.x + size / 2, y: box.y + 2 * (size + 8) + size / 2 };
    await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
    await page.mouse.down();
    await page.mouse.move(from.x + from.width / 2 + 20, from.y + from.height / 2 + 20, { steps: 4 });
    await page.mouse.move(target.x, target.y, { steps: 10 });
    await page.mouse.up();
    const index = 2 * columns;
    const expected = { activityId: id, col: index % 12, row: Math.floor(index / 12) };
    await waitFor(async () => {
      const tiles = (await state()).tile_positions['1'];
      const mine = tiles.find((p) => p.activityId === id);
      return mine && mine.col === expected.col && mine.row === expected.row;
    }, 'the saved position');
    assert.equal(placed.length, (await state()).tile_positions['1'].length, 'every tile keeps a position');
    assert.equal(await runningIds().then((ids) => ids.includes(id)), false, 'a drop never taps');
    await page.reload();
    const moved = tile(page, 'Break');
    await moved.waitFor();
    const after = await moved.boundingBox();
    const again = await page.locator('[data-tile-size]').boundingBox();
    assert.ok(Math.abs(after.x - again.x) < 2 && Math.abs(after.y - (again.y + 2 * (size + 8))) < 2, 'drawn in the cell it was dropped on');

    // A new activity gets a free cell of its own; every other tile keeps its place.
    const piano = (await api('POST', 'activities/', { name: 'Piano', trackable: true })).id;
    await page.reload();
    await tile(page, 'Piano').waitFor();
    const tiles = await waitFor(async () => {
      const list = (await state()).tile_positions['1'];
      return list.some((p) => p.activityId === piano) && list;
    }, 'the new tile placed');
    assert.deepEqual(tiles.find((p) => p.activityId === id), expected);
    assert.equal(tiles.length, placed.length + 1);
  });

  it('a touch held on a tile and lifted in place opens its menu instead of moving or tapping it', async () => {
    const { page, errors } = await trackPage();
    const id = await activityId('Reading');
    const box = await tile(page, 'Reading').boundingBox();
    const point = { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
    await page.waitForTimeout(700); // past the hold that starts a touch drag
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: point.x + 2, y: point.y + 1 }] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await page.getByRole('menu').waitFor();
    assert.ok(await page.getByRole('menuitem', { name: 'Statistics' }).isVisible());
    assert.equal((await runningIds()).includes(id), false, 'the hold is no tap');
    assert.deepEqual(errors, []);
  });

  it('the options menu deletes an activity after the confirm step and the choice of how', async () => {
    const { page } = await trackPage();
    const coding = tile(page, 'Coding');
    await coding.hover();
    await coding.getByRole('button', { name: 'Activity options' }).click();
    await page.getByRole('menuitem', { name: 'Delete' }).click();
    const dialog = page.getByRole('dialog', { name: 'Delete activity?' });
    await dialog.getByText('This will permanently delete Coding. This cannot be undone.').waitFor();
    await dialog.getByRole('button', { name: 'Delete' }).click();
    await dialog.getByText(/^Coding has \d+ time entr(y|ies).* Choose how to remove it\.$/).waitFor();
    await dialog.getByRole('button', { name: 'Remove activity only' }).click();
    await dialog.waitFor({ state: 'detached' });
    await coding.waitFor({ state: 'detached' });
    assert.equal(await runningIds().then((ids) => ids.length), 0, 'opening the menu never tapped');
  });

  for (const [prompt, outcome] of [
    [false, 'the next phase begins'],
    [true, 'the wait for the choice begins'],
  ]) {
    it(`a one-minute focus phase (settings of the profile) ends and ${outcome}`, async () => {
      const { page } = await trackPage({ pomodoro_focus_duration: 1, pomodoro_prompt_activity_switch: prompt });
      const start = new Date(Date.now() - 58_000).toISOString();
      await page.evaluate((phaseStartTime) => {
        localStorage.setItem(
          'pomodoro_state',
          JSON.stringify({ active: true, phase: 'focus', focusActivityId: null, sessionNumber: 1, seriesNumber: 1, phaseStartTime, phaseDurationMs: 60_000, extensionMs: 0 }),
        );
      }, start);
      const sound = page.waitForResponse((r) => r.url().endsWith('/sounds/achievement.mp3'));
      await page.reload();
      assert.equal((await sound).status(), 200);
      const storedState = () => page.evaluate(() => JSON.parse(localStorage.getItem('pomodoro_state')));
      if (!prompt) await waitFor(async () => (await storedState())?.phase === 'short_break', 'the break to begin');
      else await page.waitForTimeout(4000); // past the end (and a deferred end) with nothing to wait for
      const stored = await storedState();
      if (prompt) {
        assert.equal(stored.phase, 'focus');
        assert.equal(stored.phaseStartTime, start, 'nothing committed while the choice waits');
      } else {
        assert.equal(stored.phase, 'short_break');
        assert.equal(stored.phaseDurationMs, 300_000);
        assert.ok(Date.parse(stored.phaseStartTime) > Date.parse(start) + 59_000);
        await waitFor(async () => (await state()).pomodoro['1']?.phase === 'short_break', 'the service to hold the break');
      }
    });
  }

  it('every pomodoro sound loads as audio of its length', async () => {
    const { page } = await trackPage();
    const lengths = await page.evaluate(async () => {
      const ids = ['achievement', 'cheerful', 'chime', 'gentle-alarm', 'relax', 'soft-bells', 'sorted', 'successful', 'tiny-bell'];
      return Promise.all(
        ids.map(
          (id) =>
            new Promise((resolve) => {
              const audio = new Audio(`/sounds/${id}.mp3`);
              audio.addEventListener('loadedmetadata', () => resolve([id, audio.duration]));
              audio.addEventListener('error', () => resolve([id, null]));
            }),
        ),
      );
    });
    const expected = { achievement: 1.96, cheerful: 1.67, chime: 3.16, 'gentle-alarm': 0.5, relax: 4.05, 'soft-bells': 4.68, sorted: 0.86, successful: 2.04, 'tiny-bell': 1.7 };
    for (const [id, duration] of lengths) {
      assert.ok(duration !== null && Math.abs(duration - expected[id]) < 0.15, `${id}: ${duration}`);
    }
  });
});
