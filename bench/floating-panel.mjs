// The floating panel's cost in the real shell (WebKitGTK under Xvfb with a window manager, the service
// double on loopback): the memory (PSS of every process of the program) that the panel window adds to
// the main window alone, whether its web view gets a web process of its own, and the time from turning
// the setting on to the panel's first painted frame, beside the main window's own time from a reload
// to its first painted frame. Medians of 7 rounds.
// Usage: QUENLO_BUILD_DIR=<build with tests/quenlo-test-shell> node bench/floating-panel.mjs
import { poll, startShellRig } from '../tests/shell-rig/rig.mjs';

const ROUNDS = 7;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// At the start of every document: the wall-clock time of the first frame painted once the page's
// content is live (the panel's running row, or the main window's tiles).
const probe = `
(() => {
  const ready = () => document.querySelector('[data-testid="floating-panel"][data-live="true"], [data-testid="tiles-grid"] [data-activity-id]');
  const watch = () => {
    if (ready()) return requestAnimationFrame(() => requestAnimationFrame(() => (window.__qnPainted = Date.now())));
    requestAnimationFrame(watch);
  };
  requestAnimationFrame(watch);
})();`;

/** Median PSS in KiB of the whole program over a few quiet samples, and its web processes. */
async function memory(rig) {
  const samples = [];
  let web = 0;
  for (let i = 0; i < 5; i++) {
    await sleep(400);
    const procs = rig.pss();
    samples.push(procs.reduce((sum, p) => sum + p.kib, 0));
    web = procs.filter((p) => /WebKitWebProces/.test(p.name)).length;
  }
  return { kib: median(samples), web };
}

const panelOpen = async (rig) => (await rig.evaluate(() => window.__QUENLO_BRIDGE__.invoke('plugin:window|get_all_windows'))).includes('floating-panel');

async function setPanel(rig, on) {
  return rig.evaluate((value) => {
    const at = Date.now();
    localStorage.setItem('floating-panel-enabled', String(value));
    window.dispatchEvent(new CustomEvent('floating-panel-changed', { detail: value }));
    return at;
  }, on);
}

const rig = await startShellRig({ windowManager: true });
try {
  await rig.start({ initScript: probe });
  await rig.waitFor(() => document.querySelector('#email'), 'the sign-in form', 20_000);
  await rig.signIn();
  await rig.waitFor(() => window.__qnPainted, 'the tiles painted', 20_000);

  const mainReload = [];
  const panelPaint = [];
  const alone = [];
  const withPanel = [];
  let processes = null;
  for (let round = 0; round < ROUNDS; round++) {
    await rig.evaluate(() => ((window.__qnPainted = null), location.reload(), null)).catch(() => {});
    const reloadedAt = Date.now();
    await rig.waitFor(() => window.__qnPainted, 'the main window painted again', 20_000);
    mainReload.push((await rig.evaluate(() => window.__qnPainted)) - reloadedAt);
    const a = await memory(rig);
    alone.push(a.kib);

    const at = await setPanel(rig, true);
    await poll(() => panelOpen(rig), 'the panel window', 15_000);
    const painted = await poll(() => rig.evaluate(() => window.__qnPainted, null, { window: 'floating-panel' }), 'the panel painted', 20_000);
    panelPaint.push(painted - at);
    const b = await memory(rig);
    withPanel.push(b.kib);
    processes = { alone: a.web, withPanel: b.web };

    await setPanel(rig, false);
    await poll(async () => !(await panelOpen(rig)), 'the panel closed', 15_000);
  }

  const mib = (kib) => (kib / 1024).toFixed(1);
  const added = median(withPanel) - median(alone);
  console.log(`PSS, main window alone:     ${mib(median(alone))} MiB`);
  console.log(`PSS, with the panel:        ${mib(median(withPanel))} MiB (+${mib(added)} MiB, ${(median(withPanel) / median(alone)).toFixed(2)}x)`);
  console.log(`web processes:              ${processes.alone} alone, ${processes.withPanel} with the panel (${processes.withPanel > processes.alone ? 'a web process of its own' : 'the same web process'})`);
  console.log(`setting on -> panel paint:  ${median(panelPaint)} ms (median of ${ROUNDS})`);
  console.log(`main reload -> main paint:  ${median(mainReload)} ms (median of ${ROUNDS}; the main window alone)`);
} finally {
  await rig.close();
}
