// Signing in and up against the service double, return paths, "/" both ways, session restore.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { SEED_USER, answerAgreements, signIn, useRig, waitForPath } from './harness.mjs';

const rig = useRig();

const noViolations = (tab) => assert.deepEqual(tab.violations, [], 'no Content-Security-Policy violation');
const trackHeading = (page) => page.getByRole('heading', { name: 'Track', level: 1 });

describe('sign-in', () => {
  it('a signed-out user at "/" lands on /signin, in the shell and in a plain browser', async () => {
    for (const shell of [true, false]) {
      const tab = await rig.page({ shell });
      await tab.page.goto('/');
      await waitForPath(tab.page, '/signin');
      // The main window opens the start page as "/index.html"; a path without a page of its own is
      // served the start page too, which goes back to "/" and on from there.
      for (const start of ['/index.html', '/no/such/page']) {
        await tab.page.goto(start);
        await waitForPath(tab.page, '/signin');
      }
      await tab.page.getByRole('heading', { name: 'Sign In' }).waitFor();
      assert.equal(await tab.page.title(), 'Sign In | Quenlo');
      noViolations(tab);
      assert.deepEqual(tab.errors, []);
    }
  });

  it('the seed user signs in and lands on /track; "/" then leads to /track, also after a reload', async () => {
    const tab = await rig.page();
    await signIn(tab.page);
    await waitForPath(tab.page, '/track');
    await trackHeading(tab.page).waitFor();
    await tab.page.goto('/');
    await waitForPath(tab.page, '/track');
    await tab.page.reload();
    await trackHeading(tab.page).waitFor();
    assert.equal(new URL(tab.page.url()).pathname, '/track');
    noViolations(tab);
  });

  it('a wrong password shows the service\'s message in the banner and stays on the page', async () => {
    const tab = await rig.page();
    await signIn(tab.page, { email: SEED_USER.email, password: 'not-the-password' });
    const banner = tab.page.getByRole('alert').filter({ hasText: 'Invalid email or password.' });
    await banner.waitFor();
    assert.equal(new URL(tab.page.url()).pathname, '/signin');
    noViolations(tab);
  });

  it('local checks run before anything is sent', async () => {
    const tab = await rig.page();
    await tab.page.goto('/signin');
    await tab.page.getByLabel('Email').fill(' alex@example.com');
    await tab.page.getByRole('button', { name: 'Sign In', exact: true }).click();
    await tab.page.getByText('Please enter a valid email').waitFor();
    await tab.page.getByText('Password is required').waitFor();
    const { requests } = await rig.double.control('GET', 'requests?path=auth/login/');
    assert.deepEqual(requests, [], 'no sign-in request');
  });

  it('honours a same-app return path and refuses the unsafe ones', async () => {
    const cases = [
      ['/track?view=list', '/track?view=list'],
      ['//evil.example/x', '/track'],
      ['/\\evil.example', '/track'],
      ['https://evil.example/', '/track'],
      ['javascript:alert(1)', '/track'],
      ['/track\nx', '/track'],
      ['/.//evil.example/x', '/track'],
      ['/..//evil.example', '/track'],
    ];
    for (const [next, expected] of cases) {
      const tab = await rig.page();
      await signIn(tab.page, SEED_USER, next);
      await waitForPath(tab.page, expected);
      const url = new URL(tab.page.url());
      assert.equal(url.origin, rig.origin, `stayed in the app for ${JSON.stringify(next)}`);
      await tab.context.close();
    }
  });

  it('a signed-in user who opens /signin is sent on by the guest gate', async () => {
    const tab = await rig.page();
    await signIn(tab.page);
    await waitForPath(tab.page, '/track');
    await tab.page.goto('/signin?next=%2F%2Fevil.example');
    await waitForPath(tab.page, '/track');
    await tab.page.goto('/signin?next=%2Ftrack%3Fview%3Dtiles');
    await waitForPath(tab.page, '/track?view=tiles');
  });

  it('an offline start keeps the stored session: the double down, the page reloads signed in', async () => {
    const tab = await rig.page();
    await signIn(tab.page);
    await trackHeading(tab.page).waitFor();
    await rig.double.control('POST', 'network/down', { mode: 'reset' });
    try {
      await tab.page.reload();
      await trackHeading(tab.page).waitFor();
      assert.equal(new URL(tab.page.url()).pathname, '/track');
    } finally {
      await rig.double.control('POST', 'network/up', {});
    }
  });

  it('Sign Out in the sidebar ends the session and leads to /signin', async () => {
    const tab = await rig.page();
    await signIn(tab.page);
    await trackHeading(tab.page).waitFor();
    await tab.page.getByRole('button', { name: 'Sign Out' }).click();
    await waitForPath(tab.page, '/signin');
    assert.equal(await tab.page.evaluate(() => localStorage.getItem('access_token')), null);
  });
});

describe('sign-up', () => {
  it('validates locally, reports a taken address under its field, then signs up and signs in again', async () => {
    const tab = await rig.page();
    const { page } = tab;
    await page.goto('/signup');
    assert.equal(await page.title(), 'Sign Up | Quenlo');
    await page.getByRole('button', { name: 'Create Account' }).click();
    await page.getByText('Email is required').waitFor();
    await page.getByText('Password is required').waitFor();
    await page.getByText('Please confirm your password').waitFor();

    const fill = async (email, password, confirm) => {
      await page.getByLabel('Email').fill(email);
      await page.getByLabel('Password', { exact: true }).fill(password);
      await page.getByLabel('Confirm Password', { exact: true }).fill(confirm);
      await page.getByRole('button', { name: 'Create Account' }).click();
    };
    await fill('new@example.com', '1234567', '1234568');
    await page.getByText('Password must be at least 8 characters').waitFor();
    await page.getByText('Passwords do not match').waitFor();

    await fill(SEED_USER.email, 'Another-pass1', 'Another-pass1');
    await page.getByText('A user with this email already exists.').waitFor();

    await fill('new@example.com', 'Another-pass1', 'Another-pass1');
    await waitForPath(page, '/track');
    // A new account owes the terms and the marketing answer before anything else.
    await answerAgreements(page);
    await page.getByRole('button', { name: 'Sign Out' }).click();
    await waitForPath(page, '/signin');
    await signIn(page, { email: 'new@example.com', password: 'Another-pass1' });
    await waitForPath(page, '/track');
    noViolations(tab);
  });
});
