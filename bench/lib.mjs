// What the browser and shell benchmarks share: medians, the seed user's activities made up to a
// count on the service double, and the in-page probe of tap-to-paint.
import { SEED_USER } from '../tests/e2e/harness.mjs';

export const median = (xs) => {
  const sorted = [...xs].sort((a, b) => a - b);
  const n = sorted.length;
  return n === 0 ? NaN : n % 2 ? sorted[(n - 1) / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
};

/** Gives the seed user `total` trackable activities on the double (adds "Activity N" as needed). */
export async function addActivities(double, total) {
  const { tokens } = await double.control('POST', 'tokens/issue', { email: SEED_USER.email });
  const state = await double.control('GET', 'state');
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

/**
 * In the page: notes the time of each press on a tile and of the animation frame after that tile
 * shows as running, in `window.__qnTaps` (ms per tap).
 */
export function installTapProbe() {
  if (window.__qnTaps) return;
  window.__qnTaps = [];
  let pending = null;
  document.addEventListener(
    'pointerdown',
    (event) => {
      const tile = event.target.closest?.('[data-activity-id]');
      if (tile) pending = { id: tile.dataset.activityId, at: performance.now() };
    },
    true,
  );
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
