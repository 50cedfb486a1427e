// The desktop settings in the real shell (WebKitGTK under Xvfb) on a desktop without a tray watcher:
// "Start with OS" writes and removes the autostart entry under $XDG_CONFIG_HOME/autostart, and "Close to
// tray" is off and disabled, so a close request closes the window (and with it the program) even with
// the setting stored on.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, it } from 'node:test';
import { poll, useShellRig } from './rig.mjs';

const rig = useShellRig({ desktop: false });

const autostartEntry = () => path.join(rig.env.XDG_CONFIG_HOME, 'autostart', 'Quenlo.desktop');
const row = (name) => `[role="checkbox"][aria-label="${name}"]`;
const checked = (name) => rig.evaluate((sel) => document.querySelector(sel)?.getAttribute('aria-checked') ?? null, row(name));

async function desktopSettings() {
  await rig.start();
  await rig.waitFor(() => document.querySelector('#email'), 'the sign-in form', 20_000);
  await rig.signIn();
  await rig.goto('/settings/desktop');
  await rig.waitFor((sel) => document.querySelector(sel), 'the start-with-OS row', 15_000, row('Start with OS'));
}

describe('desktop settings in the real shell', () => {
  it('"Start with OS" on writes the autostart entry, off removes it, and the wish follows', async () => {
    await desktopSettings();
    assert.equal(existsSync(autostartEntry()), false);
    assert.equal(await checked('Start with OS'), 'false');

    await rig.click(row('Start with OS'));
    await poll(() => existsSync(autostartEntry()), 'the autostart entry');
    const entry = readFileSync(autostartEntry(), 'utf8');
    assert.match(entry, /^\[Desktop Entry\]/m);
    assert.match(entry, /^Exec=.+/m);
    await rig.waitFor(() => localStorage.getItem('start-with-os-intent') === 'true', 'the stored wish');
    assert.equal(await checked('Start with OS'), 'true');

    await rig.click(row('Start with OS'));
    await poll(() => !existsSync(autostartEntry()), 'the entry removed');
    await rig.waitFor(() => localStorage.getItem('start-with-os-intent') === 'false', 'the stored wish off');
    assert.equal(await checked('Start with OS'), 'false');
  });

  it('with no tray watcher, "Close to tray" is off and disabled, and closing the window ends the program', async () => {
    await desktopSettings();
    await rig.evaluate(() => {
      localStorage.setItem('close-to-tray-enabled', 'true');
      return null;
    });
    // A fresh load of the page with the setting stored on (going through another page, so the wait
    // for the load cannot be met by the page that is leaving).
    await rig.goto('/track');
    await rig.goto('/settings/desktop');
    await rig.waitFor(
      (sel) => document.querySelector(sel)?.textContent.includes('No system tray detected.'),
      'the no-tray note',
      15_000,
      row('Close to tray'),
    );
    const state = await rig.evaluate(
      (sel) => {
        const el = document.querySelector(sel);
        return { checked: el.getAttribute('aria-checked'), disabled: el.getAttribute('aria-disabled') };
      },
      row('Close to tray'),
    );
    assert.deepEqual(state, { checked: 'false', disabled: 'true' });

    // A close request, as the title bar's button makes it: the page lets it through without a tray.
    await rig
      .evaluate(() => {
        setTimeout(() => window.__QUENLO_BRIDGE__.invoke('plugin:window|close', { label: 'main' }), 50);
        return null;
      })
      .catch(() => {});
    // The rig lists no process of the program once it has ended.
    await poll(() => rig.pss().length === 0, 'the program to end with its last window', 10_000);
  });
});
