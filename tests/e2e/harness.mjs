// The browser end-to-end harness: headless Chromium (Debian's, driven by playwright-core) against the
// real static export, served by quenlo-serve exactly as the shell serves it (same table, resolution
// and Content-Security-Policy), talking to the service double on loopback.
//
// The export is a local-profile build, whose API base is http://127.0.0.1:8000/api/, so the double
// runs on port 8000. quenlo-serve is found through QUENLO_SERVE or in the build directory
// (QUENLO_BUILD_DIR, default "build"); Chromium through QUENLO_CHROMIUM or PATH.
import { spawn } from 'node:child_process';
import { accessSync, constants, existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { after, before, beforeEach } from 'node:test';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const requireFromWeb = createRequire(path.join(root, 'web', 'package.json'));
const { chromium } = requireFromWeb('playwright-core');

export const API_PORT = 8000;
export const SEED_USER = { email: 'alex@example.com', password: 'Password123!' };

function executable(file) {
  try {
    accessSync(file, constants.X_OK);
    return true;
  } catch {
    return false;
  }
}

export function chromiumPath() {
  if (process.env.QUENLO_CHROMIUM) return process.env.QUENLO_CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      if (dir && executable(file)) return file;
    }
  }
  return '/usr/bin/chromium';
}

export function servePath() {
  if (process.env.QUENLO_SERVE) return process.env.QUENLO_SERVE;
  const build = process.env.QUENLO_BUILD_DIR ?? 'build';
  return path.resolve(root, build, 'quenlo-serve');
}

/** Starts a process that prints one JSON line once it listens; resolves with the process and that line. */
function startListening(command, args, label, timeoutMs = 20_000) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { cwd: root, stdio: ['ignore', 'pipe', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => {
      stderr += chunk;
    });
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`${label} did not start within ${timeoutMs} ms: ${stderr}`));
    }, timeoutMs);
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`${label} exited with ${code} before listening: ${stderr}`));
    });
    const lines = createInterface({ input: child.stdout });
    lines.once('line', (line) => {
      clearTimeout(timer);
      child.removeAllListeners('exit');
      try {
        resolve({ child, info: JSON.parse(line) });
      } catch (error) {
        child.kill('SIGKILL');
        reject(new Error(`${label} printed no JSON line: ${line}`));
      }
    });
  });
}

function stopper(child) {
  return () =>
    new Promise((resolve) => {
      if (child.exitCode !== null || child.signalCode !== null) return resolve();
      child.once('exit', () => resolve());
      child.kill('SIGTERM');
      setTimeout(() => child.kill('SIGKILL'), 3000).unref();
    });
}

/**
 * The ports of the fake sign-in providers, as the test profile of the build settings places them
 * ("127.0.0.1:8020"): the double serves them beside the API.
 */
export function providerPorts() {
  const settings = JSON.parse(readFileSync(path.join(root, 'context', 'settings.json'), 'utf8'));
  const test = settings.profiles.test ?? {};
  const port = (host) => /^127\.0\.0\.1:(\d+)$/.exec(host ?? '')?.[1];
  return { google: port(test.googleSignInHost), apple: port(test.appleSignInHost) };
}

export async function startDouble() {
  const ports = providerPorts();
  const providers = [
    ...(ports.google ? ['--google-port', ports.google] : []),
    ...(ports.apple ? ['--apple-port', ports.apple] : []),
  ];
  const { child, info } = await startListening(
    process.execPath,
    ['tests/service/start.mjs', '--port', String(API_PORT), '--control-port', '0', ...providers],
    'service double',
  );
  const control = async (method, route, body) => {
    const response = await fetch(new URL(route, info.controlUrl.endsWith('/') ? info.controlUrl : `${info.controlUrl}/`), {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!response.ok) throw new Error(`control ${method} ${route}: ${response.status} ${await response.text()}`);
    return response.json();
  };
  return { info, control, stop: stopper(child) };
}

export async function startServe() {
  const file = servePath();
  if (!existsSync(file)) {
    throw new Error(`${file} is missing: build it (cmake --build <build> --target quenlo-serve) after building web/out`);
  }
  const { child, info } = await startListening(file, ['--port', '0'], 'quenlo-serve');
  return { origin: `http://127.0.0.1:${info.port}`, stop: stopper(child) };
}

export async function launchBrowser() {
  const asRoot = typeof process.geteuid === 'function' && process.geteuid() === 0;
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: asRoot ? ['--no-sandbox'] : [],
  });
}

// What the shell's bridge answers in these tests: the program's own commands succeed, event
// listeners get ids. It is installed before any page script runs, as the shell does.
function installFakeBridge() {
  let nextId = 1;
  const calls = [];
  const answers = { tray_available: true, start_with_os_refused: false, start_oauth_server: 21849 };
  Object.defineProperty(window, '__QUENLO_SHELL_CALLS__', { value: calls });
  window.__QUENLO_BRIDGE__ = Object.freeze({
    label: 'main',
    invoke(command, args) {
      calls.push({ command, args });
      if (command === 'plugin:event|listen') return Promise.resolve(nextId++);
      return Promise.resolve(command in answers ? answers[command] : null);
    },
    callback() {
      return nextId++;
    },
    uncallback() {},
  });
}

/**
 * The page's online flag and its "online"/"offline" events follow only the test's network emulation
 * (context.setOffline), not the machine: in a network namespace with nothing but loopback Chromium
 * reports itself offline, so every page would start offline for its first second although the
 * service on loopback answers, and emulating offline would change nothing it would announce.
 */
async function followEmulatedNetwork(context) {
  const setOffline = context.setOffline.bind(context);
  const script = (offline) => `window.__qnEmulatedOffline = ${offline};`;
  await context.addInitScript(() => {
    Object.defineProperty(Navigator.prototype, 'onLine', { configurable: true, get: () => window.__qnEmulatedOffline !== true });
  });
  context.setOffline = async (offline) => {
    // Later init scripts run after earlier ones, so the last state set is what new documents see.
    await context.addInitScript(script(offline));
    await setOffline(offline);
    // Announced as a change of the device's network would be (once more where Chromium did: the
    // pages take the event as a state, not as a count).
    const announce = `${script(offline)} window.dispatchEvent(new Event(${JSON.stringify(offline ? 'offline' : 'online')}));`;
    for (const page of context.pages()) await page.evaluate(announce).catch(() => {});
  };
}

function watchPolicy() {
  document.addEventListener('securitypolicyviolation', (event) => {
    window.__qnPolicyViolation?.({
      directive: event.violatedDirective,
      blocked: event.blockedURI,
      source: event.sourceFile,
      sample: event.sample,
      page: location.pathname,
    });
  });
}

/**
 * The whole rig: double, server and browser. `page()` opens a fresh browser context (its own
 * storage) with policy violations and page errors collected on the Node side, so they survive
 * full navigations.
 */
export async function startRig() {
  const double = await startDouble();
  let serve;
  let browser;
  try {
    serve = await startServe();
    browser = await launchBrowser();
  } catch (error) {
    await serve?.stop();
    await double.stop();
    throw error;
  }
  const contexts = [];

  // `bridge`: an init script that installs a bridge of its own in place of the default one.
  async function page({ shell = true, colorScheme = 'light', bridge = installFakeBridge } = {}) {
    const context = await browser.newContext({ colorScheme, baseURL: serve.origin });
    contexts.push(context);
    const violations = [];
    const errors = [];
    await context.exposeBinding('__qnPolicyViolation', (_source, violation) => violations.push(violation));
    await context.addInitScript(watchPolicy);
    await followEmulatedNetwork(context);
    if (shell) await context.addInitScript(bridge);
    const tab = await context.newPage();
    tab.on('pageerror', (error) => errors.push(error.message));
    return { page: tab, context, violations, errors };
  }

  async function close() {
    for (const context of contexts) await context.close().catch(() => {});
    await browser.close().catch(() => {});
    await serve.stop();
    await double.stop();
  }

  return { origin: serve.origin, double, page, close };
}

/** Waits until the location's path (and query, when given) is the expected one. */
// Polls `check` every 100 ms until it gives a truthy value, which it returns.
/** A request to the double's API as the seed user (or `email`), checked to succeed; answers its JSON. */
export async function apiAs(double, method, route, body, email = SEED_USER.email) {
  const { tokens } = await double.control('POST', 'tokens/issue', { email });
  const response = await fetch(new URL(route, `http://127.0.0.1:${API_PORT}/api/`), {
    method,
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${tokens.access}` },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`${method} ${route}: ${response.status}`);
  return response.json();
}

export async function waitFor(check, what, timeout = 10_000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

export async function waitForPath(page, expected, timeout = 10_000) {
  await page.waitForURL((url) => url.pathname + (expected.includes('?') ? url.search : '') === expected, { timeout });
}

export async function signIn(page, { email, password } = SEED_USER, next) {
  await page.goto(next ? `/signin?next=${encodeURIComponent(next)}` : '/signin');
  await page.getByLabel('Email').fill(email);
  await page.getByLabel('Password', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'Sign In', exact: true }).click();
}

/**
 * Answers the agreements dialog that a user who owes the terms or the marketing answer (Sam of the
 * seed, any new account) meets after signing in: accepts the terms and declines the e-mail.
 */
export async function answerAgreements(page) {
  const dialog = page.locator('[data-slot="agreements-dialog"]');
  await dialog.waitFor();
  const terms = dialog.getByLabel('I have read and accept the Terms of Service.');
  if (await terms.count()) await terms.check();
  const no = dialog.getByLabel('No, thank you');
  if (await no.count()) await no.check();
  await dialog.getByRole('button', { name: 'Continue' }).click();
  await dialog.waitFor({ state: 'detached' });
}

/**
 * One rig for a test file: started before its tests, closed after them, and the double reset to its
 * seed before each test. The returned object fills in once the rig runs.
 */
export function useRig() {
  const rig = {};
  before(async () => {
    Object.assign(rig, await startRig());
  });
  after(async () => {
    await rig.close?.();
  });
  beforeEach(async () => {
    await rig.double.control('POST', 'reset', {});
  });
  return rig;
}
