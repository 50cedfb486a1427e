// The floating panel and close to tray in the real shell, under a real window manager (JWM), so that
// stacking, focus and the window hints are what a desktop gives: the panel is a second top-level
// window kept above, out of the taskbar, undecorated and not focused, at its stored place; it follows
// and stops what runs in "main"; a pane near the bottom of the screen grows up; its place survives a
// restart; close to tray hides "main" until the tray's "Show"; and a page that hangs in its close
// handler still lets the window go.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { poll, useShellRig } from './rig.mjs';

const rig = useShellRig({ windowManager: true });
const PANEL = 'floating-panel';

const state = () => rig.double.control('GET', 'state');
const activityId = async (name) => (await state()).activities.find((a) => a.name === name && a.user_id === 1).id;
async function runningIds() {
  const { activities, entries } = await state();
  const mine = new Set(activities.filter((a) => a.user_id === 1).map((a) => a.id));
  return entries.filter((e) => e.end_time === null && mine.has(e.activity_id)).map((e) => e.activity_id);
}
const tile = (id) => `[role="button"][data-activity-id="${id}"]`;

const inPanel = (script, what, arg, timeout = 15_000) => rig.waitIn(PANEL, script, what, timeout, arg);

/** The X geometry of a window: { x, y, width, height } of its frame. */
async function geometry(label) {
  const { xid } = await rig.window(label);
  const { stdout } = await rig.xdotool('getwindowgeometry', xid);
  const [, x, y] = /Position: (-?\d+),(-?\d+)/.exec(stdout);
  const [, width, height] = /Geometry: (\d+)x(\d+)/.exec(stdout);
  return { x: Number(x), y: Number(y), width: Number(width), height: Number(height) };
}
const sameGeometry = async (label, want) => {
  const got = await geometry(label);
  return Object.entries(want).every(([k, v]) => got[k] === v) ? got : null;
};

async function signedIn() {
  await rig.start();
  await rig.waitFor(() => document.querySelector('#email'), 'the sign-in form', 20_000);
  await rig.signIn();
  await rig.waitFor(() => document.querySelector('[data-testid="tiles-grid"] [data-activity-id]'), 'the tiles', 20_000);
}

/** Turns the panel on with a real click on the sidebar's switch and waits for its page. */
async function panelOn(position) {
  if (position) await rig.evaluate((p) => localStorage.setItem('floating-panel-position', JSON.stringify(p)), position);
  await rig.click('[aria-label="Show the floating panel"]');
  await poll(() => rig.window(PANEL), 'the panel window', 15_000);
  await inPanel(() => document.querySelector('[data-testid="floating-panel"][data-live="true"]') !== null, 'the panel page running', undefined, 30_000);
  // Calls are answered in order: once this one is, the page's listeners of its window are in place.
  await rig.evaluate(() => window.__QUENLO_BRIDGE__.invoke('tray_available'), null, { window: PANEL });
}

/** Waits until the page has handed the shell every earlier call (calls are answered in order). */
const settled = () => rig.evaluate(() => window.__QUENLO_BRIDGE__.invoke('tray_available'));

describe('floating panel in the real shell', () => {
  it('opens kept above, out of the taskbar, undecorated and unfocused at its place, and follows and stops what runs', async () => {
    await signedIn();
    const main = await rig.window('main');
    await panelOn({ x: 300, y: 200 });

    const panel = await rig.window(PANEL);
    assert.notEqual(panel.xid, main.xid, 'a second top-level window');
    const wmState = await rig.xprop(panel.xid, '_NET_WM_STATE');
    assert.match(wmState, /_NET_WM_STATE_ABOVE/);
    assert.match(wmState, /_NET_WM_STATE_SKIP_TASKBAR/);
    assert.match(await rig.xprop(panel.xid, '_MOTIF_WM_HINTS'), /= 0x2, 0x0,/, 'no decorations');
    await poll(() => sameGeometry(PANEL, { x: 300, y: 200, height: 72 }), 'the panel 72 px tall at its stored place');
    assert.match(await rig.xprop('root', '_NET_ACTIVE_WINDOW'), new RegExp(`0x${main.xid.toString(16)}\\b`), 'the main window keeps the focus');

    const reading = await activityId('Reading');
    await rig.click(tile(reading));
    await inPanel(() => document.querySelector('[data-slot="panel-row"]')?.textContent.includes('Reading'), 'Reading in the panel');

    await rig.click('[aria-label="Stop tracking"]', { window: PANEL });
    await poll(async () => (await runningIds()).length === 0, 'the entry stopped on the service');
    await rig.waitFor(([sel]) => document.querySelector(sel)?.getAttribute('data-running') === 'false', 'the tile stopped in main', 15_000, [tile(reading)]);
  });

  it('grows a pane upwards near the bottom of the screen, keeping its bottom edge, and back', async () => {
    await signedIn();
    await panelOn({ x: 300, y: 1000 });
    await poll(() => sameGeometry(PANEL, { y: 1000, height: 72 }), 'the collapsed panel near the bottom');

    const trigger = '[data-slot="panel-row"] button[aria-expanded]';
    await rig.click(trigger, { window: PANEL });
    await poll(() => sameGeometry(PANEL, { y: 1000 + 72 - 408, height: 408 }), 'the switch pane grown upwards');
    await inPanel(() => document.querySelector('[data-pane="switch"] input') !== null, 'the activity picker');

    await rig.click(trigger, { window: PANEL });
    await poll(() => sameGeometry(PANEL, { y: 1000, height: 72 }), 'the panel back at its place');
  });

  it('keeps the place it was moved to over a restart', async () => {
    await signedIn();
    await panelOn({ x: 300, y: 200 });
    const { xid } = await rig.window(PANEL);
    await rig.xdotool('windowmove', xid, 640, 480);
    await poll(
      () => rig.evaluate(() => localStorage.getItem('floating-panel-position')).then((p) => p === '{"x":640,"y":480}'),
      'the new place stored',
    );
    await rig.persisted(['access_token', 'user_data', 'floating-panel-enabled', 'floating-panel-position']);

    await rig.restart();
    await poll(() => rig.window(PANEL), 'the panel opened again', 30_000);
    await inPanel(() => document.querySelector('[data-testid="floating-panel"][data-live="true"]') !== null, 'the panel page running', undefined, 30_000);
    await poll(() => sameGeometry(PANEL, { x: 640, y: 480, height: 72 }), 'the panel at the place it was moved to', 20_000);
  });
});

describe('close to tray in the real shell', () => {
  async function closeToTrayOn() {
    await rig.evaluate(() => {
      localStorage.setItem('close-to-tray-enabled', 'true');
      window.dispatchEvent(new CustomEvent('close-to-tray-changed', { detail: true }));
    });
    await settled();
  }

  it('hides "main" on close, and the tray\'s Show brings it back', async () => {
    await signedIn();
    await closeToTrayOn();
    await rig.requestClose('main');
    await poll(async () => (await rig.window('main')).visible === false, 'main hidden');
    assert.ok(rig.running(), 'the program goes on in the tray');

    await rig.trayClick('Show');
    await poll(async () => (await rig.window('main')).visible === true, 'main shown again');
    await rig.waitFor(() => document.querySelector('[data-testid="tiles-grid"]') !== null, 'the page as it was');
  });

  it('a page that hangs in its close handler still lets the window go, and the tray still quits', async () => {
    await signedIn();
    await closeToTrayOn();
    // A second close handler that never returns: the page's script is stuck from the request on.
    await rig.evaluate(async () => {
      const b = window.__QUENLO_BRIDGE__;
      const handler = b.callback(() => {
        const end = Date.now() + 60_000;
        while (Date.now() < end);
      });
      await b.invoke('plugin:event|listen', { event: 'quenlo://close-requested', target: 'main', handler });
    });
    await rig.requestClose('main');
    // The page stays stuck for a minute; the shell acts on its own well before.
    await poll(async () => (await rig.window('main')).visible === false, 'main hidden by the shell', 10_000);

    await rig.trayClick('Quit');
    const ended = await Promise.race([rig.ended(), new Promise((r) => setTimeout(() => r(null), 10_000))]);
    assert.deepEqual(ended, { code: 0, signal: null }, 'Quit ends the program with status 0');
  });
});
