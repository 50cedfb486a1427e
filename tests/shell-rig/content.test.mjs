// The content pages in the real shell (WebKitGTK, served from the embedded table over the app's
// scheme, under its policy): pages with a page file load with their titles, a client-only page
// opens in-app through the footer (its payload fetched over the scheme), a direct load of one gives
// the start page, and no page breaks the policy.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { useShellRig } from './rig.mjs';

const rig = useShellRig();

// Kept in session storage, so violations of every page of the window add up over full loads.
const watchPolicy = `document.addEventListener('securitypolicyviolation', (e) => {
  try {
    const list = JSON.parse(sessionStorage.getItem('qn-test-violations') || '[]');
    list.push({ directive: e.violatedDirective, blocked: e.blockedURI, page: location.pathname });
    sessionStorage.setItem('qn-test-violations', JSON.stringify(list));
  } catch {}
});`;

const titled = (title) => rig.waitFor((t) => document.title === t && document.querySelector('h1'), `the title ${title}`, 15_000, title);

describe('content pages in the real shell', () => {
  it('load with their titles, open client-only pages in-app, send direct loads of those to the start page, keep the policy', async () => {
    await rig.start({ initScript: watchPolicy });
    await rig.waitFor(() => location.pathname === '/signin', 'the sign-in page', 20_000);

    for (const [route, title] of [
      ['/docs/api', 'Quenlo API reference'],
      ['/garmin', 'Garmin Time Tracker App: Track From Your Wrist'],
      ['/404', 'Page not found | Quenlo'],
      ['/mcp', 'Connect Claude or ChatGPT to Your Time Tracker'],
    ]) {
      await rig.goto(route);
      await titled(title);
    }

    await rig.evaluate('window.__sameDocument = true; return true');
    await rig.click('footer a[href="/privacy"]');
    await rig.waitFor(() => location.pathname === '/privacy', 'the privacy page', 15_000);
    await titled('Privacy Policy | Quenlo');
    assert.equal(await rig.evaluate('return window.__sameDocument === true'), true, 'opened without a page load');
    assert.equal(await rig.evaluate('return document.querySelector("h1").textContent'), 'Privacy Policy');

    await rig.goto('/mcp');
    await rig.evaluate(() => {
      location.assign('/terms');
      return null;
    }).catch(() => {});
    await rig.waitFor(() => location.pathname === '/signin' && document.querySelector('#email'), 'the start page leading to sign-in', 20_000);

    assert.deepEqual(await rig.evaluate("return JSON.parse(sessionStorage.getItem('qn-test-violations') || '[]')"), []);
  });
});
