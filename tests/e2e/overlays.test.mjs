// The blocking overlays of the frame in the real export against the double: the agreements a user
// owes after sign-in, the update nudge of an outdated version and the block of an unsupported one.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { signIn, useRig, waitFor, waitForPath } from './harness.mjs';

const rig = useRig();
const SAM = { email: 'sam@example.com', password: 'Password123!' };
const requests = async (query) => (await rig.double.control('GET', `requests?kind=http&${query}`)).requests;

describe('agreements', () => {
  it('after sign-in, asks for the owed terms and the marketing answer, and sends only those', async () => {
    const { page, violations } = await rig.page();
    await signIn(page, SAM);
    await waitForPath(page, '/track');
    const dialog = page.getByRole('dialog', { name: 'Before you carry on' });
    await dialog.waitFor();
    await dialog.getByText('Version 2026-03-01 · 2026-03-01').waitFor();
    await dialog.getByText('Read the terms').click();
    const text = await dialog.locator('[data-slot="terms-text"]').innerText();
    assert.equal(text, 'These are the terms of the Quenlo test service.\n\n1. Be kind.\n2. Track your time.');
    const proceed = dialog.getByRole('button', { name: 'Continue' });
    assert.equal(await proceed.isDisabled(), true);
    await dialog.getByLabel('I have read and accept the Terms of Service.').check();
    assert.equal(await proceed.isDisabled(), true, 'the marketing question still waits');
    await dialog.getByLabel('No, thank you').check();
    await proceed.click();
    await dialog.waitFor({ state: 'detached' });
    const [sent] = await requests('method=POST&path=agreements/');
    assert.deepEqual(sent.body, { terms_version: '2026-03-01', marketing: false, marketing_wording: 'marketing-2026-08d' });
    const { tokens } = await rig.double.control('POST', 'tokens/issue', { email: SAM.email });
    const stored = await (await fetch('http://127.0.0.1:8000/api/agreements/', { headers: { Authorization: `Bearer ${tokens.access}` } })).json();
    assert.deepEqual({ owed: stored.terms.owed, answered: stored.marketing.answered, answer: stored.marketing.answer }, { owed: false, answered: true, answer: false });
    // answered: no dialog after a reload
    await page.reload();
    await page.getByRole('heading', { name: 'Track', level: 1 }).waitFor();
    assert.equal(await page.getByRole('dialog').count(), 0);
    assert.deepEqual(violations, []);
  });

  it('asks nothing of a user who owes nothing', async () => {
    const { page } = await rig.page();
    await signIn(page);
    await waitForPath(page, '/track');
    await waitFor(async () => (await requests('path=agreements/')).length === 1, 'the agreements request');
    await page.getByRole('heading', { name: 'Track', level: 1 }).waitFor();
    assert.equal(await page.getByRole('dialog').count(), 0);
    assert.deepEqual(await requests('path=terms/current/'), []);
  });
});

describe('version policy', () => {
  const policy = (linux) => rig.double.control('POST', 'config', { versionPolicy: { linux } });

  it('an outdated version is nudged, and the nudge keeps its pause over a reload', async () => {
    await policy({ recommended_version: '2.18.0', supported_version: '2.0.0' });
    const { page } = await rig.page();
    await page.goto('/signin');
    const nudge = page.getByRole('dialog', { name: 'This version is no longer supported' });
    await nudge.waitFor();
    const [asked] = await requests('path=version-policy/');
    assert.equal(asked.headers['x-client-type'], 'linux');
    assert.equal(asked.headers['x-client-version'], '2.17.0');
    assert.equal(asked.headers.authorization, undefined);
    await nudge.getByRole('button', { name: 'Later' }).click();
    await nudge.waitFor({ state: 'detached' });
    await page.reload();
    await waitFor(async () => (await requests('path=version-policy/')).length === 2, 'the check after the reload');
    await page.getByRole('heading', { name: 'Sign In' }).waitFor();
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(await nudge.count(), 0, 'not again within 5 days');
    // five days later it comes back, counting on
    await page.evaluate(() => {
      const record = JSON.parse(localStorage.getItem('qn-version-nudge'));
      localStorage.setItem('qn-version-nudge', JSON.stringify({ ...record, lastShownAt: record.lastShownAt - 5 * 86_400_000 }));
    });
    await page.reload();
    await nudge.waitFor();
    assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem('qn-version-nudge'))).shown, 2);
    await nudge.getByRole('button', { name: 'Update' }).click();
    const opened = await page.evaluate(() => window.__QUENLO_SHELL_CALLS__.filter((c) => c.command === 'open_url').map((c) => c.args.url));
    assert.deepEqual(opened, ['https://quenlo.live/linux']);
  });

  it('outside the shell there is no policy check', async () => {
    await policy({ recommended_version: '2.18.0', supported_version: '2.18.0' });
    const { page } = await rig.page({ shell: false });
    await page.goto('/signin');
    await page.getByRole('heading', { name: 'Sign In' }).waitFor();
    await new Promise((r) => setTimeout(r, 300));
    assert.deepEqual(await requests('path=version-policy/'), []);
    assert.equal(await page.getByText('Time to update').count(), 0);
  });

  it('an unsupported version, or any 426 answer, is blocked with no way out', async () => {
    await policy({ recommended_version: '2.18.0', supported_version: '2.18.0' });
    const { page } = await rig.page();
    await page.goto('/signin');
    await page.getByRole('heading', { name: 'Time to update' }).waitFor();
    await page.getByText('This version of Quenlo no longer works. Please update to the latest version to continue.').waitFor();
    await page.getByText('You are running version 2.17.0. Anything you have tracked on this device is safe and will be sent once you have updated.').waitFor();
    await page.keyboard.press('Escape');
    assert.equal(await page.getByRole('heading', { name: 'Time to update' }).isVisible(), true);
    assert.equal(await page.getByRole('dialog', { name: 'This version is no longer supported' }).count(), 0);

    await policy({ recommended_version: '2.17.0', supported_version: '2.0.0' });
    await rig.double.control('POST', 'config', { minClientVersion: '2.18.0', upgradeDetail: 'Quenlo 2.18 is needed to sign in.' });
    const second = await rig.page();
    await signIn(second.page);
    await second.page.getByRole('heading', { name: 'Time to update' }).waitFor();
    await second.page.locator('[data-slot="update-block"]').getByText('Quenlo 2.18 is needed to sign in.').waitFor();
    await second.page.getByRole('button', { name: 'Update Quenlo' }).click();
    const opened = await second.page.evaluate(() => window.__QUENLO_SHELL_CALLS__.filter((c) => c.command === 'open_url').map((c) => c.args.url));
    assert.deepEqual(opened, ['https://quenlo.live/linux']);
  });
});
