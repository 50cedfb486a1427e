// Track page figures in headless Chromium against the service double: the time from a tap on a tile
// to the first frame painted with the tile running (median of 25 taps), and the time from the start
// of navigation until every tile of the grid is drawn (median of 5 loads), with 50 and 500 activities.
// Usage: QUENLO_BUILD_DIR=<build with quenlo-serve> node bench/track.mjs
import { SEED_USER, signIn, startRig, waitForPath } from '../tests/e2e/harness.mjs';

const TAPS = 25;
const LOADS = 5;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function addActivities(rig, total) {
  const { tokens } = await rig.double.control('POST', 'tokens/issue', { email: SEED_USER.email });
  const state = await rig.double.control('GET', 'state');
  const have = state.activities.filter((a) => a.user_id === 1 && a.trackable && !a.deleted).length;
  for (let i = have; i < total; i++) {
    const response = await fetch('http://127.0.0.1:8000/api/activities/', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${tokens.access}` },
      body: JSON.stringify({ name: `Activity ${i + 1}`, trackable: true }),
    });
    if (!response.ok) throw new Error(`creating activity ${i + 1}: ${response.status}`);
  }
}

// In the page: note the time of each tap and of the frame after the tapped tile shows as running.
function installProbe() {
  window.__qnTaps = [];
  let pending = null;
  document.addEventListener('pointerdown', (event) => {
    const tile = event.target.closest?.('[data-activity-id]');
    if (tile) pending = { id: tile.dataset.activityId, at: performance.now() };
  }, true);
  new MutationObserver((records) => {
    if (!pending) return;
    for (const r of records) {
      if (r.attributeName === 'data-running' && r.target.dataset.activityId === pending.id && r.target.dataset.running === 'true') {
        const tap = pending;
        pending = null;
        requestAnimationFrame(() => window.__qnTaps.push(performance.now() - tap.at));
        return;
      }
    }
  }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-running'] });
}

async function measure(rig, count) {
  await rig.double.control('POST', 'reset', {});
  await addActivities(rig, count);
  const tab = await rig.page();
  const { page } = tab;
  await page.setViewportSize({ width: 1400, height: 900 });
  await tab.context.addInitScript(installProbe);
  await signIn(page);
  await waitForPath(page, '/track');
  const tiles = page.locator('[data-activity-id]');
  await page.waitForFunction((n) => document.querySelectorAll('[data-activity-id]').length >= n, count - 1, { timeout: 60_000 });
  const n = await tiles.count();

  const loads = [];
  for (let i = 0; i < LOADS; i++) {
    await page.reload();
    await page.waitForFunction((want) => document.querySelectorAll('[data-activity-id]').length >= want, n, { timeout: 60_000 });
    loads.push(await page.evaluate(() => performance.now()));
  }

  await page.waitForFunction(() => Array.isArray(window.__qnTaps));
  for (let i = 0; i < TAPS; i++) {
    // Switch between visible tiles, so every tap starts one and stops (switches away from) another.
    const target = tiles.nth(i % Math.min(n, 12));
    await target.click();
    await page.waitForFunction((k) => window.__qnTaps.length > k, i, { timeout: 10_000 });
    await page.waitForTimeout(450);
  }
  const taps = await page.evaluate(() => window.__qnTaps);
  await tab.context.close();
  return { activities: n, tapToPaintMs: median(taps), gridDrawnMs: median(loads) };
}

const rig = await startRig();
try {
  for (const count of [50, 500]) {
    const r = await measure(rig, count);
    console.log(`${r.activities} activities: tap to paint ${r.tapToPaintMs.toFixed(1)} ms (median of ${TAPS}), grid drawn ${r.gridDrawnMs.toFixed(0)} ms after navigation start (median of ${LOADS})`);
  }
} finally {
  await rig.close();
}
