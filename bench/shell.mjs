// The program as users run it (WebKitGTK, the real shell under Xvfb with software GL, through the
// test build's channel) against a bare WebKitGTK window in the same run, medians of RUNS rounds:
// - exec → load-finished of the bare window (the baseline of every ratio) and its PSS;
// - signed out: exec → the sign-in form visible (the frame after it shows), and the PSS of the
//   whole process tree on that page;
// - signed in with 50 and 500 activities: exec → the first tiles visible (from the device's copy),
//   the PSS on the track page, and tap-to-paint (a real X click on a tile → the frame after the
//   tile shows running), median of TAPS taps;
// each with the default compositing policy and with compositing off.
// Usage: cmake --build build --target bench quenlo-test-shell, then
//   unshare -n bash -c 'ip link set lo up && node bench/shell.mjs'   (RUNS=5 TAPS=25 by default)
// QUENLO_BENCH_POLICIES=default or =off runs one policy only.
import path from 'node:path';
import { buildDir, child, poll, pssOfTree, startShellRig } from '../tests/shell-rig/rig.mjs';
import { addActivities, installTapProbe, median } from './lib.mjs';

const RUNS = Number(process.env.RUNS ?? 5);
const TAPS = Number(process.env.TAPS ?? 25);
const SETTLE_MS = 1500; // the web and network processes settle before PSS is read
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Compositing off is how WebKitGTK is told to draw without its accelerated compositor; the
// program's own switch (QUENLO_HARDWARE_ACCELERATION) says the same where it is built.
const POLICIES = [
  { name: 'default', env: {} },
  { name: 'compositing off', env: { WEBKIT_DISABLE_COMPOSITING_MODE: '1', QUENLO_HARDWARE_ACCELERATION: 'never' } },
].filter((p) => !process.env.QUENLO_BENCH_POLICIES || process.env.QUENLO_BENCH_POLICIES.split(',').includes(p.name.split(' ')[0]));

// At the start of every document: the wall-clock time of the frame after the sign-in form or the
// first tile became visible.
const MARKS = `(() => {
  const marks = (window.__qnMarks = {});
  const visible = (el) => el && el.getBoundingClientRect().width > 0 && getComputedStyle(el).visibility !== 'hidden' && Number(getComputedStyle(el).opacity) > 0;
  const watch = () => {
    const form = document.querySelector('#email');
    if (!marks.signin && visible(form) && visible(form.closest('form') || form)) marks.signin = -1;
    if (!marks.tiles && visible(document.querySelector('[data-activity-id]'))) marks.tiles = -1;
    requestAnimationFrame(() => {
      for (const k of Object.keys(marks)) if (marks[k] === -1) marks[k] = performance.timeOrigin + performance.now();
      if (!(marks.signin > 0 && marks.tiles > 0)) watch();
    });
  };
  watch();
})();`;

const kib = (n) => (n / 1024).toFixed(0);
const treePss = (list) => list.reduce((s, p) => s + p.kib, 0);

async function bareRound(env) {
  const bin = path.join(buildDir(), 'bench', 'bench_bare_webkit');
  const execAt = Date.now();
  const bare = child(bin, [], { env, label: 'bare', group: true });
  const ns = await poll(() => /load-finished (\d+)/.exec(bare.output())?.[1], 'the bare window', 30_000);
  await sleep(SETTLE_MS);
  const pss = treePss(pssOfTree(bare.proc.pid));
  await bare.stop();
  return { ms: Number(BigInt(ns) / 1000000n) - execAt, pss };
}

async function shellRound(rig, mark) {
  await rig.start({ initScript: MARKS });
  const at = await rig.waitFor((k) => window.__qnMarks?.[k] > 0 && window.__qnMarks[k], `the ${mark} mark`, 30_000, mark);
  const load = await rig.evaluate(() => {
    const [nav] = performance.getEntriesByType('navigation');
    return nav ? performance.timeOrigin + nav.loadEventEnd : null;
  });
  await sleep(SETTLE_MS);
  const procs = rig.pss();
  await rig.kill('SIGKILL');
  return { ms: at - rig.execAt, load: load ? load - rig.execAt : NaN, pss: treePss(procs), web: procs.filter((p) => /WebProc/.test(p.name)).reduce((s, p) => s + p.kib, 0) };
}

async function taps(rig, count) {
  await rig.evaluate(installTapProbe);
  const ids = await rig.evaluate(() => [...document.querySelectorAll('[data-activity-id][data-running="false"]')].slice(0, 12).map((el) => el.dataset.activityId));
  // A tap the page never showed (none so far, but the machine is shared) is counted and left out.
  let missed = 0;
  for (let i = 0; i < count; i++) {
    const before = await rig.evaluate(() => window.__qnTaps.length);
    await rig.click(`[data-activity-id="${ids[i % ids.length]}"]`);
    await rig.waitFor((k) => window.__qnTaps.length > k, 'the tap painted', 10_000, before).catch(() => missed++);
    await sleep(450);
  }
  if (missed) console.log(`(${missed} of ${count} taps were never shown and are left out)`);
  return median(await rig.evaluate(() => window.__qnTaps));
}

function summarise(rounds, key) {
  return median(rounds.map((r) => r[key]));
}

async function policy({ name, env }) {
  const rig = await startShellRig({ env });
  const bare = [];
  const signedOut = [];
  const out = {};
  try {
    for (let i = 0; i < RUNS; i++) {
      bare.push(await bareRound({ ...rig.env, ...env }));
      await rig.wipe();
      signedOut.push(await shellRound(rig, 'signin'));
    }
    // Signed in once; the session and the device's copy stay on the profile between rounds.
    await rig.wipe();
    await rig.start();
    await rig.waitFor(() => document.querySelector('#email'), 'the sign-in form', 30_000);
    await rig.signIn();
    await rig.persisted(['access_token', 'user_data']);
    for (const count of [50, 500]) {
      await addActivities(rig.double, count);
      await rig.restart();
      await rig.waitFor((n) => document.querySelectorAll('[data-activity-id]').length > 0, 'the tiles', 60_000);
      // The device's copy of the activities is written once the list arrived.
      await sleep(1000);
      await rig.persisted(['access_token', 'user_data']);
      await rig.kill('SIGKILL');
      const rounds = [];
      for (let i = 0; i < RUNS; i++) rounds.push(await shellRound(rig, 'tiles'));
      await rig.start();
      await rig.waitFor(() => document.querySelectorAll('[data-activity-id]').length > 0, 'the tiles', 60_000);
      await sleep(500);
      const tap = await taps(rig, TAPS);
      await rig.kill('SIGKILL');
      out[count] = { rounds, tap };
    }
  } finally {
    await rig.close();
  }
  const bm = summarise(bare, 'ms');
  const bp = summarise(bare, 'pss');
  const so = { ms: summarise(signedOut, 'ms'), load: summarise(signedOut, 'load'), pss: summarise(signedOut, 'pss'), web: summarise(signedOut, 'web') };
  console.log(`\n== ${name} (medians of ${RUNS} rounds; taps: median of ${TAPS})`);
  console.log(`bare window: exec → load-finished ${bm.toFixed(0)} ms; PSS ${kib(bp)} MiB`);
  console.log(
    `signed out: exec → sign-in form visible ${so.ms.toFixed(0)} ms (${(so.ms / bm).toFixed(2)}× bare load-finished), ` +
      `load event ${so.load.toFixed(0)} ms; PSS ${kib(so.pss)} MiB (bare + ${kib(so.pss - bp)} MiB; web process ${kib(so.web)} MiB)`,
  );
  for (const [count, { rounds, tap }] of Object.entries(out)) {
    const ms = summarise(rounds, 'ms');
    const pss = summarise(rounds, 'pss');
    console.log(
      `signed in, ${count} activities: exec → tiles visible ${ms.toFixed(0)} ms (${(ms / bm).toFixed(2)}× bare load-finished); ` +
        `PSS ${kib(pss)} MiB (bare + ${kib(pss - bp)} MiB; web process ${kib(summarise(rounds, 'web'))} MiB); tap to paint ${tap.toFixed(1)} ms`,
    );
  }
}

for (const p of POLICIES) await policy(p);
