// The day timeline while dragging, in the browser against the service double: the time from a pointer
// move to the first frame painted with the moved preview, on a day of 200 entries (median of 90 moves
// in 3 drags). Beside it, in the same page, the bare figure: a pointer move to the first frame painted
// with a one-attribute change, which is what any page pays for a frame. Runs in headless Chromium and,
// with the test build of the shell, in the real WebKitGTK web view.
// Usage: QUENLO_BUILD_DIR=<build with quenlo-serve and tests/quenlo-test-shell> node bench/history.mjs [chromium|webkit|both]
import { seedByName } from '../tests/service/src/seed.mjs';
import { signIn, startRig, waitForPath } from '../tests/e2e/harness.mjs';

const ENTRIES = 200;
const DRAGS = 3;
const STEPS = 30;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const pad = (n) => String(n).padStart(2, '0');

/** Yesterday with 200 entries of 5 minutes, mostly one after another, every tenth beside the one before. */
function busySeed() {
  const seed = seedByName('default');
  seed.users[0].settings = { ...seed.users[0].settings, parallel_tracking_enabled: true };
  const entries = [];
  let t = 10;
  for (let i = 0; i < ENTRIES; i++) {
    const parallel = i % 10 === 9;
    const start = parallel ? t - 4 : t;
    entries.push({ id: i + 1, user_id: 1, activity_id: [2, 3, 4, 5, 6][i % 5], day: -1, at: `${pad(Math.floor(start / 60))}:${pad(start % 60)}`, min: 5 });
    if (!parallel) t = start + 5 + (i % 3 === 0 ? 0 : 2);
  }
  seed.entries = entries;
  return seed;
}

function yesterdayKey() {
  const d = new Date();
  d.setDate(d.getDate() - 1);
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

// In the page: press the end chip of an entry in the middle of the day, move the pointer down a pixel
// at a time (into the entry), and time each move until the frame after the preview changed; then the
// same for a bare attribute change. The drag ends where it began, so nothing is sent.
async function measureInPage({ entryId, drags, steps }) {
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
  const timeline = document.querySelector('[data-slot="day-timeline"]');
  const chipOf = () => document.querySelector(`[data-slot="timeline-entry"]:has([data-entry-id="${entryId}"]) [data-slot="edge-chip"][data-edge="end"]`);
  const mouse = (target, type, x, y) =>
    target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: y, button: 0, buttons: type === 'mouseup' ? 0 : 1 }));
  const changed = (read, before) =>
    new Promise((resolve) => {
      const check = () => (read() !== before ? resolve() : requestAnimationFrame(check));
      requestAnimationFrame(check);
    });
  const preview = [];
  for (let d = 0; d < drags; d++) {
    chipOf().scrollIntoView({ block: 'center' });
    await frame();
    const r = chipOf().getBoundingClientRect();
    const x = r.left + r.width / 2;
    const y = r.top + r.height / 2;
    mouse(chipOf(), 'mousedown', x, y);
    await frame();
    await frame();
    for (let i = 1; i <= steps; i++) {
      const before = timeline.getAttribute('data-drag-time');
      const t0 = performance.now();
      mouse(document, 'mousemove', x, y + i);
      await changed(() => timeline.getAttribute('data-drag-time'), before);
      await frame(); // the frame holding the change has been painted
      preview.push(performance.now() - t0);
    }
    mouse(document, 'mousemove', x, y);
    mouse(document, 'mouseup', x, y);
    await frame();
    await frame();
  }
  const probe = document.createElement('div');
  document.body.append(probe);
  const bare = [];
  const onMove = () => requestAnimationFrame(() => probe.setAttribute('data-n', String(Number(probe.getAttribute('data-n') ?? 0) + 1)));
  document.addEventListener('mousemove', onMove);
  for (let i = 0; i < drags * steps; i++) {
    const before = probe.getAttribute('data-n');
    const t0 = performance.now();
    mouse(document, 'mousemove', 5, 5 + (i % 2));
    await changed(() => probe.getAttribute('data-n'), before);
    await frame();
    bare.push(performance.now() - t0);
  }
  document.removeEventListener('mousemove', onMove);
  probe.remove();
  return { preview, bare };
}

const ENTRY = 105; // in the middle of the day, alone, with a gap above it
const report = (engine, { preview, bare }) => {
  const p = median(preview);
  const b = median(bare);
  console.log(`${engine}: pointer move to painted preview, 200-entry day: median ${p.toFixed(1)} ms (${preview.length} moves); bare frame ${b.toFixed(1)} ms; ratio ${(p / b).toFixed(2)}`);
};

async function chromium() {
  const rig = await startRig();
  try {
    await rig.double.control('POST', 'seed', { seed: busySeed() });
    const { page } = await rig.page();
    await page.setViewportSize({ width: 1280, height: 900 });
    await signIn(page);
    await waitForPath(page, '/track');
    await page.goto(`/history?date=${yesterdayKey()}`);
    await page.waitForFunction((n) => document.querySelectorAll('[data-slot="entry-card"]').length >= n, ENTRIES, { timeout: 60_000 });
    report('Chromium', await page.evaluate(measureInPage, { entryId: ENTRY, drags: DRAGS, steps: STEPS }));
  } finally {
    await rig.close();
  }
}

async function webkit() {
  const { startShellRig } = await import('../tests/shell-rig/rig.mjs');
  const rig = await startShellRig();
  try {
    await rig.double.control('POST', 'seed', { seed: busySeed() });
    await rig.start();
    await rig.waitFor(() => document.querySelector('#email'), 'the sign-in form', 20_000);
    await rig.signIn();
    const url = `/history?date=${yesterdayKey()}`;
    await rig.evaluate((u) => {
      location.assign(u);
      return null;
    }, url).catch(() => {});
    await rig.waitFor((n) => document.querySelectorAll('[data-slot="entry-card"]').length >= n, 'the day', 60_000, ENTRIES);
    const body = `return await (${measureInPage})(${JSON.stringify({ entryId: ENTRY, drags: DRAGS, steps: STEPS })});`;
    report('WebKitGTK', await rig.evaluate(body));
  } finally {
    await rig.close();
  }
}

const which = process.argv[2] ?? 'both';
if (which === 'chromium' || which === 'both') await chromium();
if (which === 'webkit' || which === 'both') await webkit();
