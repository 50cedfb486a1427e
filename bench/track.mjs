// Track page figures against the service double, in the engine users run (WebKitGTK: the real shell
// under Xvfb, driven through the test build's channel with real X clicks) beside headless Chromium:
// the time from a press on a tile to the first frame painted with the tile running (median of TAPS
// taps), and the time from the start of navigation until the tiles in view are drawn (median of
// LOADS loads), with 50 and 500 activities.
// Usage: cmake --build build --target quenlo-serve quenlo-test-shell, then
//   unshare -n bash -c 'ip link set lo up && node bench/track.mjs'   (TAPS=25 LOADS=5 by default)
import { signIn, startRig, waitForPath } from '../tests/e2e/harness.mjs';
import { startShellRig } from '../tests/shell-rig/rig.mjs';
import { addActivities, installTapProbe, median } from './lib.mjs';

const TAPS = Number(process.env.TAPS ?? 25);
const LOADS = Number(process.env.LOADS ?? 5);
const COUNTS = [50, 500];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// In the page: how many tiles are drawn, once nothing moves any more.
const drawnTiles = () => document.querySelectorAll('[data-activity-id]').length;
// Tiles that do not run, up to twelve: taps switch between them, so each starts one.
const idleTiles = () =>
  [...document.querySelectorAll('[data-activity-id][data-running="false"]')].slice(0, 12).map((el) => el.dataset.activityId);

/** One engine's figures, given how it reloads, reads, waits and clicks. */
async function measure(engine, count) {
  await engine.open(count);
  await sleep(1000);
  const inView = await engine.evaluate(drawnTiles);
  const loads = [];
  for (let i = 0; i < LOADS; i++) {
    const before = await engine.evaluate(() => performance.timeOrigin);
    await engine.reload();
    await engine.waitFor(([n, old]) => performance.timeOrigin !== old && document.querySelectorAll('[data-activity-id]').length >= n, [inView, before]);
    loads.push(await engine.evaluate(() => performance.now()));
  }
  await sleep(500);
  await engine.evaluate(installTapProbe);
  const ids = await engine.evaluate(idleTiles);
  for (let i = 0; i < TAPS; i++) {
    await engine.click(`[data-activity-id="${ids[i % ids.length]}"]`);
    await engine.waitFor((k) => window.__qnTaps.length > k, i);
    await sleep(450); // past the tap rule's repeat window
  }
  const taps = await engine.evaluate(() => window.__qnTaps);
  return { inView, tapToPaintMs: median(taps), gridDrawnMs: median(loads) };
}

async function chromium(count, rig) {
  let tab;
  return {
    async open(n) {
      await rig.double.control('POST', 'reset', {});
      await addActivities(rig.double, n);
      tab = await rig.page();
      await tab.page.setViewportSize({ width: 1200, height: 800 });
      await signIn(tab.page);
      await waitForPath(tab.page, '/track');
      await tab.page.waitForFunction(() => document.querySelectorAll('[data-activity-id]').length > 0, null, { timeout: 60_000 });
    },
    reload: () => tab.page.reload(),
    evaluate: (fn, arg) => tab.page.evaluate(fn, arg),
    waitFor: (fn, arg) => tab.page.waitForFunction(fn, arg, { timeout: 60_000 }),
    click: (selector) => tab.page.locator(selector).click(),
    close: () => tab.context.close(),
  };
}

async function webkit(count, rig) {
  return {
    async open(n) {
      await rig.wipe();
      await rig.double.control('POST', 'reset', {});
      await addActivities(rig.double, n);
      await rig.start();
      await rig.waitFor(() => document.querySelector('#email'), 'the sign-in form', 30_000);
      await rig.signIn();
      await rig.waitFor(() => document.querySelectorAll('[data-activity-id]').length > 0, 'the tiles', 60_000);
    },
    reload: () => rig.evaluate(() => void location.reload()).catch(() => {}),
    evaluate: (fn, arg) => rig.evaluate(fn, arg),
    waitFor: (fn, arg) => rig.waitFor(fn, 'the page', 60_000, arg),
    click: (selector) => rig.click(selector),
    close: () => rig.kill(),
  };
}

const results = [];
for (const [name, startEngine, make] of [
  ['WebKitGTK (the shell)', () => startShellRig(), webkit],
  ['Chromium', () => startRig(), chromium],
]) {
  const rig = await startEngine();
  try {
    for (const count of COUNTS) {
      const engine = await make(count, rig);
      results.push({ name, count, ...(await measure(engine, count)) });
      await engine.close();
    }
  } finally {
    await rig.close();
  }
}
for (const r of results) {
  console.log(
    `${r.name.padEnd(22)} ${String(r.count).padStart(3)} activities: tap to paint ${r.tapToPaintMs.toFixed(1)} ms (median of ${TAPS}), ` +
      `${r.inView} tiles in view drawn ${r.gridDrawnMs.toFixed(0)} ms after navigation start (median of ${LOADS})`,
  );
}
