// The history in the real shell (WebKitGTK under Xvfb): the first day of the week comes from WebKit's
// locale (Monday where it gives no week), in the week's days and in the calendar of the chooser; and a
// boundary dragged with the real pointer sends the times WebKit reads and writes, exactly as in
// Chromium, and the service keeps them.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { seedByName } from '../service/src/seed.mjs';
import { poll, useShellRig } from './rig.mjs';

const rig = useShellRig();

const pad = (n) => String(n).padStart(2, '0');
const yesterday = () => {
  const d = new Date();
  d.setDate(d.getDate() - 1);
  return d;
};
const keyOf = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;

async function seedYesterday(entries) {
  const seed = seedByName('default');
  seed.entries = entries.map(([activity_id, at, min], i) => ({ id: i + 1, user_id: 1, activity_id, day: -1, at, min }));
  await rig.double.control('POST', 'seed', { seed });
}

/** Loads a page of the history with its query (a full load). */
async function open(url) {
  await rig.evaluate((u) => {
    location.assign(u);
    return null;
  }, url).catch(() => {});
  await rig.waitFor((u) => location.pathname + location.search === u && document.readyState === 'complete', `the page ${url}`, 15_000, url);
}

async function signedIn(env) {
  await rig.start(env ? { env } : undefined);
  await rig.waitFor(() => document.querySelector('#email'), 'the sign-in form', 20_000);
  await rig.signIn();
  await rig.persisted(['access_token', 'user_data']);
}

describe('history in the real shell', () => {
  it("weeks begin on WebKit's first day of the week, Monday where its locale gives none", async () => {
    await signedIn();
    const cases = [
      // Wednesday 10 January 2024: from Sunday 7 in en-US, from Monday 8 without week data
      { LANG: 'en_US.UTF-8', firstDay: '2024-01-07', firstCell: '2023-12-31' },
      { LANG: 'C.UTF-8', firstDay: '2024-01-08', firstCell: '2024-01-01' },
    ];
    for (const { LANG, firstDay, firstCell } of cases) {
      await rig.restart({ env: { LANG, LANGUAGE: '', LC_ALL: '' } });
      await rig.waitFor(() => location.pathname === '/track' && document.readyState === 'complete', 'the track page', 20_000);
      await open('/history?mode=week&date=2024-01-10');
      const shown = await rig.waitFor(
        () => {
          const sections = document.querySelectorAll('[data-slot="period-sections"][data-mode="week"] [data-date]');
          return sections.length === 7 && [...sections].map((s) => s.getAttribute('data-date'));
        },
        `the week's days under ${LANG}`,
        20_000,
      );
      assert.equal(shown[0], firstDay, `${LANG}: ${shown}`);
      await rig.click('[aria-label="Choose a week"]');
      const cell = await rig.waitFor(() => document.querySelector('[data-slot="period-chooser"] [data-day]')?.getAttribute('data-day'), 'the calendar');
      assert.equal(cell, firstCell, `${LANG}: the calendar's first cell`);
    }
  });

  it('a boundary dragged with the real pointer sends the same time as in Chromium and the service keeps it', async () => {
    await seedYesterday([[2, '09:00', 60], [3, '10:00', 60], [5, '13:00', 60]]);
    await signedIn({ LANG: 'en_US.UTF-8', LANGUAGE: '', LC_ALL: '' });
    const day = keyOf(yesterday());
    await open(`/history?date=${day}`);
    const chip = '[aria-label="Move Reading\'s end on its own"]';
    await rig.waitFor((sel) => document.querySelector(sel), 'the end chip of Reading', 20_000, chip);
    const at = await rig.click(chip); // a press and release in place sends nothing …
    // … and 20 px up in steps, with the button held, moves the end by 10 minutes (30 s a pixel)
    const steps = [];
    for (let i = 1; i <= 5; i++) steps.push('mousemove', at.x, at.y - 4 * i);
    await rig.xdotool('mousemove', at.x, at.y, 'mousedown', '1', ...steps, 'mouseup', '1');
    const d = yesterday();
    const newTime = new Date(d.getFullYear(), d.getMonth(), d.getDate(), 14, 10).toISOString();
    const sent = await poll(async () => {
      const { requests } = await rig.double.control('GET', 'requests?path=time-tracking/adjust-boundary/&method=POST');
      return requests.length > 0 && requests;
    }, 'the boundary request', 15_000);
    assert.equal(sent.length, 1, 'one request for the drag, none for the click');
    assert.deepEqual(sent[0].body, { entry_id: 3, boundary: 'end', new_time: newTime, selected_date: day });
    await poll(async () => (await rig.double.control('GET', 'state')).entries.find((e) => e.id === 3).end_time === newTime, 'the stored end');
    await rig.waitFor(
      () => [...document.querySelectorAll('[data-slot="entry-duration"]')].some((el) => el.textContent === '1h 10m 0s'),
      'the card with its new length',
    );
  });
});
