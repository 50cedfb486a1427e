// The forgot-password, reset-password and verify-email pages in the real export against the double,
// with the mail the double "sent". In the program the token pages are reached inside the app, so the
// token goes into the address after the page has loaded (reset) or before its scripts run (verify).
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { signIn, useRig, waitFor, waitForPath } from './harness.mjs';

const rig = useRig();
const ALEX = { email: 'alex@example.com', password: 'Password123!' };
const SAM = { email: 'sam@example.com', password: 'Password123!' };
const outbox = async (kind) => (await rig.double.control('GET', 'outbox')).mail.filter((m) => m.kind === kind);

describe('forgot and reset password', () => {
  it('sends a reset link, sets the new password with its token and goes to sign-in after 2 s', async () => {
    const { page, violations } = await rig.page();
    await page.goto('/signin');
    await page.getByRole('link', { name: 'Forgot password?' }).click();
    await waitForPath(page, '/forgot-password');
    assert.equal(await page.title(), 'Forgot Password | Quenlo');
    await page.getByLabel('Email').fill('alex@example');
    await page.getByRole('button', { name: 'Send Reset Link' }).click();
    await page.getByText('Please enter a valid email').waitFor();
    await page.getByLabel('Email').fill(ALEX.email);
    await page.getByRole('button', { name: 'Send Reset Link' }).click();
    await page.getByRole('heading', { name: 'Check Your Email' }).waitFor();
    await page.getByText(`If an account exists with the email ${ALEX.email}, you will receive a password reset link shortly.`).waitFor();
    const [mail] = await outbox('reset-password');
    assert.equal(mail.to, ALEX.email);

    await page.goto('/reset-password');
    await page.getByRole('heading', { name: 'Reset Your Password' }).waitFor();
    await page.getByLabel('New Password', { exact: true }).fill('short');
    await page.getByLabel('Confirm New Password').fill('other');
    await page.getByRole('button', { name: 'Reset Password' }).click();
    await page.getByText('Password must be at least 8 characters').waitFor();
    await page.getByText('Passwords do not match').waitFor();
    // a token the service refuses
    await page.evaluate(() => history.replaceState(history.state, '', '/reset-password/not-a-token'));
    await page.getByLabel('New Password', { exact: true }).fill('NewPassword456!');
    await page.getByLabel('Confirm New Password').fill('NewPassword456!');
    await page.getByRole('button', { name: 'Reset Password' }).click();
    await page.getByRole('alert').filter({ hasText: 'This reset link is invalid or has expired.' }).waitFor();
    // the mail's token
    await page.evaluate((t) => history.replaceState(history.state, '', `/reset-password/${encodeURIComponent(t)}`), mail.token);
    await page.getByRole('button', { name: 'Reset Password' }).click();
    await page.getByRole('heading', { name: 'Password Reset Successful' }).waitFor();
    const done = Date.now();
    await waitForPath(page, '/signin');
    assert.ok(Date.now() - done > 1500, 'the redirect waits about 2 s');
    const sent = (await rig.double.control('GET', 'requests?kind=http&path=auth/reset-password/')).requests.at(-1);
    assert.deepEqual(sent.body, { token: mail.token, new_password: 'NewPassword456!', new_password_confirm: 'NewPassword456!' });

    await signIn(page, { email: ALEX.email, password: 'NewPassword456!' });
    await waitForPath(page, '/track');
    assert.deepEqual(violations, []);
  });

  it('sends a signed-in visitor of the reset page to "/", and on to /track', async () => {
    const { page } = await rig.page();
    await signIn(page);
    await waitForPath(page, '/track');
    await page.goto('/reset-password');
    await waitForPath(page, '/track');
  });
});

describe('verify e-mail', () => {
  /** Opens "/verify-email" with the token in the address before the page's scripts run. */
  async function openWithToken(token) {
    const tab = await rig.page();
    await tab.context.addInitScript((t) => {
      if (location.pathname === '/verify-email' && !sessionStorage.getItem('qn-test-token-used')) {
        sessionStorage.setItem('qn-test-token-used', '1');
        history.replaceState(null, '', `/verify-email/${encodeURIComponent(t)}`);
      }
    }, token);
    await tab.page.goto('/verify-email');
    return tab;
  }

  it('verifies the address, takes the token out of the address, and a reload finds none', async () => {
    const resend = await fetch('http://127.0.0.1:8000/api/auth/resend-verification/', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ email: SAM.email }),
    });
    assert.equal(resend.status, 200);
    const [mail] = await outbox('verify-email');
    const { page } = await openWithToken(mail.token);
    await page.getByRole('heading', { name: 'Email Verified!' }).waitFor();
    await page.getByText('Your email address has been verified successfully!').waitFor();
    await page.getByText(SAM.email).waitFor();
    await page.getByRole('link', { name: 'Continue to Sign In' }).waitFor();
    assert.equal(new URL(page.url()).pathname, '/verify-email');
    const sent = (await rig.double.control('GET', 'requests?kind=http&path=auth/verify-email/')).requests;
    assert.deepEqual(sent.map((r) => r.body), [{ token: mail.token }]);

    await page.reload();
    await page.getByRole('heading', { name: 'Verification Failed' }).waitFor();
    await page.getByText('No verification token found. Please use the link from your verification email.').waitFor();
    assert.equal((await rig.double.control('GET', 'requests?kind=http&path=auth/verify-email/')).requests.length, 1);
  });

  it('shows the service\'s refusal of a used or unknown link, with the way back', async () => {
    const { page } = await openWithToken('unknown-token');
    await page.getByRole('heading', { name: 'Verification Failed' }).waitFor();
    await page.getByText('There was an issue verifying your email address.').waitFor();
    await page.getByText('This verification link is invalid or has expired.').waitFor();
    await page.getByRole('link', { name: 'Try Signing Up Again' }).waitFor();
    await page.getByText('The verification link is not expired').waitFor();
    await waitFor(async () => (await page.getByRole('link', { name: 'Back to Home' }).getAttribute('href')) === '/', 'the link home');
  });
});
