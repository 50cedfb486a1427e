// The real shell under test: a private X server (Xvfb), a private session bus with the fake desktop
// services (tray watcher, notification daemon, desktop portal), the service double on loopback, and
// the test build of the program (build/tests/quenlo-test-shell) with a private HOME and XDG
// directories. The test build answers on a unix socket: it evaluates script in a window's page and
// tells where the window is, so a test drives the page with real X input (xdotool) and reads it back
// with script.
//
//   const rig = await startShellRig();        // or useShellRig() in a node:test file
//   await rig.start();                        // the program, on the rig's profile
//   await rig.signIn();                       // through the sign-in form, typed
//   await rig.click('[aria-label="Reading"]');
//   await rig.waitFor(() => document.querySelector('[data-running="true"]'), 'a running tile');
//   await rig.kill('SIGKILL'); await rig.start();   // the same profile again
//   await rig.close();
//
// Paths: the build directory is QUENLO_BUILD_DIR (default "build"). Every process of the rig is
// ended by close(); a test file that uses useShellRig() gets that after its tests.
import { spawn, execFile } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { promisify } from 'node:util';
import { after, before, beforeEach } from 'node:test';
import { SEED_USER, root, startDouble } from '../e2e/harness.mjs';

export { SEED_USER, root };
const run = promisify(execFile);

export const buildDir = () => path.resolve(root, process.env.QUENLO_BUILD_DIR ?? 'build');
export const testShellPath = () => process.env.QUENLO_TEST_SHELL ?? path.join(buildDir(), 'tests', 'quenlo-test-shell');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Polls `check` (sync or async) every 50 ms until it gives a truthy value, which it returns. Errors count as not yet. */
export async function poll(check, what, timeout = 10_000) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
    } catch (error) {
      last = error;
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}${last ? ` (last error: ${last.message})` : ''}`);
    await sleep(50);
  }
}

/** A child process; `stop()` sends SIGTERM (to its process group with `group`), then SIGKILL. */
export function child(command, args, { env, label, group = false } = {}) {
  const proc = spawn(command, args, { env, detached: group, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  const keep = (chunk) => {
    output = (output + chunk).slice(-20_000);
  };
  proc.stdout.on('data', keep);
  proc.stderr.on('data', keep);
  const exited = new Promise((resolve) => proc.once('exit', (code, signal) => resolve({ code, signal })));
  const signal = (sig) => {
    try {
      if (group) process.kill(-proc.pid, sig);
      else proc.kill(sig);
    } catch {
      // already gone
    }
  };
  const alive = () => proc.exitCode === null && proc.signalCode === null;
  return {
    proc,
    label,
    exited,
    alive,
    signal,
    output: () => output,
    async stop() {
      if (!alive()) return exited;
      signal('SIGTERM');
      const timer = setTimeout(() => signal('SIGKILL'), 3000);
      const result = await exited;
      clearTimeout(timer);
      return result;
    },
  };
}

/** Resolves with the first stdout line of `proc` that `match` accepts. */
function lineOf(proc, match, label, timeout = 15_000) {
  return new Promise((resolve, reject) => {
    const lines = createInterface({ input: proc.stdout });
    const timer = setTimeout(() => {
      lines.close();
      reject(new Error(`${label} gave no ready line within ${timeout} ms`));
    }, timeout);
    lines.on('line', (line) => {
      const value = match(line);
      if (value !== undefined && value !== null && value !== false) {
        clearTimeout(timer);
        lines.close();
        resolve(value);
      }
    });
    proc.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`${label} exited with ${code} before it was ready`));
    });
  });
}

async function startXvfb(env) {
  // -displayfd 1: the server writes its display number to stdout once it accepts connections.
  const x = child('Xvfb', ['-displayfd', '1', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp', '-noreset'], {
    env,
    label: 'Xvfb',
  });
  const display = await lineOf(x.proc, (line) => (/^\d+$/.test(line.trim()) ? `:${line.trim()}` : null), 'Xvfb');
  return { ...x, display };
}

async function startBus(env) {
  const bus = child('dbus-daemon', ['--session', '--nofork', '--nopidfile', '--print-address=1'], {
    env,
    label: 'session bus',
  });
  const address = await lineOf(bus.proc, (line) => (line.includes('=') ? line.trim() : null), 'session bus');
  return { ...bus, address };
}

/** PSS in KiB of each process: the given pids and every descendant of them. */
export function pssOfTree(rootPid) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), Number(fields[1]));
    } catch {
      // ended meanwhile
    }
  }
  const tree = [rootPid];
  for (let i = 0; i < tree.length; i++) for (const [pid, ppid] of parents) if (ppid === tree[i]) tree.push(pid);
  const out = [];
  for (const pid of tree) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const kib = Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
      const name = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
      out.push({ pid, name, kib });
    } catch {
      // ended meanwhile, or a kernel thread
    }
  }
  return out;
}

/**
 * Starts the rig. Options:
 * - `double` (default true): the service double on port 8000 (the local build's API base); false for none.
 * - `desktop` (default true): the fake tray watcher and notification daemon.
 * - `portal` (default { colorScheme: 0 }): the fake desktop portal (save dialog answers into
 *   `rig.saveDir`, the colour scheme 0 none, 1 dark, 2 light); null for none.
 * - `env`: extra environment for the program (for example LANG).
 */
export async function startShellRig({ double = true, desktop = true, portal = { colorScheme: 0 }, env = {} } = {}) {
  const shellPath = testShellPath();
  if (!existsSync(shellPath)) throw new Error(`${shellPath} is missing: build the tests (scripts/build.sh)`);
  const work = mkdtempSync(path.join(os.tmpdir(), 'quenlo-shell-rig.'));
  const home = path.join(work, 'home');
  const runtime = path.join(work, 'run');
  const saveDir = path.join(work, 'saved');
  for (const dir of [home, runtime, saveDir]) mkdirSync(dir, { recursive: true, mode: 0o700 });
  const base = { ...process.env };
  for (const key of ['WAYLAND_DISPLAY', 'GDK_BACKEND', 'DBUS_SESSION_BUS_ADDRESS', 'QUENLO_TEST_CHANNEL']) delete base[key];
  Object.assign(base, {
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, '.config'),
    XDG_DATA_HOME: path.join(home, '.local/share'),
    XDG_CACHE_HOME: path.join(home, '.cache'),
    XDG_RUNTIME_DIR: runtime,
    // Test machines have no GPU and often run as root: software rendering, and the web process
    // sandbox off, as in the desktop tests.
    LIBGL_ALWAYS_SOFTWARE: '1',
    WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: '1',
    NO_AT_BRIDGE: '1',
  });

  const owned = [];
  const rig = { work, home, saveDir, double: null, shell: null };
  async function close() {
    await rig.shell?.stop();
    for (const proc of owned.reverse()) await proc.stop();
    await rig.double?.stop();
    rmSync(work, { recursive: true, force: true });
  }
  try {
    const x = await startXvfb(base);
    owned.push(x);
    base.DISPLAY = x.display;
    const bus = await startBus(base);
    owned.push(bus);
    base.DBUS_SESSION_BUS_ADDRESS = bus.address;
    const tests = path.join(buildDir(), 'tests');
    const services = [];
    if (desktop) services.push([path.join(tests, 'quenlo-fake-desktop'), ['--watcher', '--notifications'], 2]);
    if (portal) services.push([path.join(tests, 'quenlo-fake-portal'), [saveDir, String(portal.colorScheme ?? 0)], 1]);
    for (const [file, args, names] of services) {
      const service = child(file, args, { env: base, label: path.basename(file) });
      owned.push(service);
      await poll(() => (service.output().match(/^owned /gm)?.length ?? 0) >= names, `${path.basename(file)} on the bus`);
    }
    if (double) rig.double = await startDouble();
  } catch (error) {
    await close();
    throw error;
  }

  const channel = path.join(work, 'channel.sock');
  let extraEnv = { ...env };

  function request(method, route, body) {
    return new Promise((resolve, reject) => {
      const text = body === undefined ? undefined : JSON.stringify(body);
      const req = http.request(
        { socketPath: channel, method, path: route, headers: text ? { 'Content-Type': 'application/json' } : {} },
        (res) => {
          let data = '';
          res.setEncoding('utf8');
          res.on('data', (chunk) => (data += chunk));
          res.on('end', () => {
            try {
              resolve({ status: res.statusCode, body: JSON.parse(data) });
            } catch {
              reject(new Error(`channel answered ${res.statusCode}: ${data}`));
            }
          });
        },
      );
      req.on('error', reject);
      if (text) req.write(text);
      req.end();
    });
  }

  /**
   * Starts the program on the rig's profile; resolves once its main window answers on the channel.
   * `env` adds to the program's environment (and stays for later starts); `initScript` (text) runs
   * at the start of every document of every web view, before the page's scripts. `rig.execAt` is
   * the wall-clock time (ms) just before the program was started.
   */
  async function start({ env: more = {}, initScript } = {}) {
    if (rig.shell?.alive()) throw new Error('the program already runs');
    extraEnv = { ...extraEnv, ...more };
    const env = { ...base, ...extraEnv, QUENLO_TEST_CHANNEL: channel };
    if (initScript) {
      const file = path.join(work, 'init-script.js');
      writeFileSync(file, initScript);
      env.QUENLO_TEST_INIT_SCRIPT = file;
    }
    rig.execAt = Date.now();
    rig.shell = child(shellPath, [], { env, label: 'shell', group: true });
    const exited = rig.shell.exited.then((r) => {
      throw new Error(`the program ended (${r.code ?? r.signal}) before its window answered: ${rig.shell.output()}`);
    });
    await Promise.race([poll(async () => (await request('GET', '/window')).body.xid, 'the main window', 30_000), exited]);
    return rig.shell.proc.pid;
  }

  /** Sends `signal` to the whole program (the shell and its web processes) and waits for it to end. */
  async function kill(signal = 'SIGKILL') {
    const shell = rig.shell;
    if (!shell?.alive()) return shell ? shell.exited : null;
    shell.signal(signal);
    const result = await shell.exited;
    // The web processes end once their connection to the shell is gone; wait for them so the
    // next start finds the profile free.
    await poll(() => pssOfTree(shell.proc.pid).length === 0, 'the program\'s processes to end', 10_000).catch(() => {});
    return result;
  }

  /**
   * Ends the program and removes its profile: its directories under the XDG data, cache and
   * configuration directories (other programs' caches, such as the GL shader cache, stay, as on a
   * user's machine).
   */
  async function wipe() {
    await kill('SIGKILL');
    for (const dir of [base.XDG_DATA_HOME, base.XDG_CACHE_HOME, base.XDG_CONFIG_HOME]) {
      rmSync(path.join(dir, 'live.quenlo.app'), { recursive: true, force: true });
    }
  }

  /** Ends the program with SIGKILL and starts it again on the same profile. */
  async function restart(options) {
    await kill('SIGKILL');
    return start(options);
  }

  /**
   * Evaluates `script` in the page of a window: a text is the body of an async function; a function
   * is called with `arg`. Resolves with the JSON value of the result; rejects with the page's error.
   */
  async function evaluate(script, arg, { window = 'main' } = {}) {
    const body = typeof script === 'function' ? `return await (${script})(${JSON.stringify(arg ?? null)});` : script;
    const { body: reply } = await request('POST', '/evaluate', { script: body, window });
    if (!reply.ok) throw new Error(reply.error);
    return reply.value;
  }

  /** Waits until `script` (as for evaluate) gives a truthy value in the page, and returns it. */
  const waitFor = (script, what, timeout = 10_000, arg) =>
    poll(() => evaluate(script, arg), what ?? String(script).slice(0, 80), timeout);

  async function windowInfo(label = 'main') {
    const { status, body } = await request('GET', `/window?label=${encodeURIComponent(label)}`);
    if (status !== 200) throw new Error(`no window ${label}`);
    return body;
  }

  const xdotool = (...args) => run('xdotool', args.map(String), { env: base });

  /** The screen point at the centre of the first element matching `selector`, scrolled into view. */
  async function pointOf(selector, label = 'main') {
    const rect = await waitFor(
      // The element's centre once it stays in place for two frames and is what lies on top there.
      async (sel) => {
        const centre = () => {
          const el = document.querySelector(sel);
          if (!el) return null;
          el.scrollIntoView({ block: 'nearest', inline: 'nearest' });
          const r = el.getBoundingClientRect();
          if (r.width <= 0 || r.height <= 0) return null;
          const x = r.left + r.width / 2;
          const y = r.top + r.height / 2;
          const top = document.elementFromPoint(x, y);
          return top && (top === el || el.contains(top)) ? { x, y } : null;
        };
        const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
        const first = centre();
        await frame();
        await frame();
        const second = centre();
        return first && second && first.x === second.x && first.y === second.y
          ? { ...second, scale: devicePixelRatio }
          : null;
      },
      `an element ${selector}`,
      10_000,
      selector,
    );
    const win = await windowInfo(label);
    return { x: Math.round(win.x + rect.x * rect.scale), y: Math.round(win.y + rect.y * rect.scale), xid: win.xid };
  }

  /** A real click of the X pointer: on an element (a selector) or at a point of the screen. */
  async function click(target, { button = 1, window: label = 'main' } = {}) {
    const point = typeof target === 'string' ? await pointOf(target, label) : target;
    // One xdotool run, so the move and the click reach the X server in this order. (--sync would
    // wait for ever when the pointer already rests there.)
    await xdotool('mousemove', point.x, point.y, 'click', button);
    return point;
  }

  async function focusWindow(label = 'main') {
    const win = await windowInfo(label);
    await xdotool('windowfocus', '--sync', win.xid).catch(() => xdotool('windowfocus', win.xid));
    return win;
  }

  /** Real key presses (xdotool names: "Return", "ctrl+a", "Tab") to the focused window. */
  async function key(...keys) {
    await focusWindow();
    await xdotool('key', '--clearmodifiers', ...keys);
  }

  /**
   * Types text with real key events into the focused element of the main window. The page takes
   * the keys in after xdotool has sent them; with `into` (a selector of a field) this waits until
   * that field holds the text.
   */
  async function type(text, { into } = {}) {
    await focusWindow();
    await xdotool('type', '--delay', 2, '--clearmodifiers', text);
    if (into) await waitFor(([sel, t]) => document.querySelector(sel)?.value.endsWith(t), `"${text}" in ${into}`, 10_000, [into, text]);
  }

  /** The page's path ("/track"). */
  const path_ = () => evaluate('return location.pathname');

  /** Navigates the main window's page (a full load) and waits until it is loaded. */
  async function goto(route) {
    await evaluate((r) => {
      location.assign(r);
      return null;
    }, route).catch(() => {});
    await waitFor(
      (r) => location.pathname === r && document.readyState === 'complete',
      `the page ${route}`,
      15_000,
      route,
    );
  }

  /** Signs in through the sign-in form with real typing and clicks; resolves on "/track". */
  async function signIn({ email, password } = SEED_USER) {
    if ((await path_().catch(() => '')) !== '/signin') await goto('/signin');
    await click('#email');
    await type(email, { into: '#email' });
    await click('#password');
    await type(password, { into: '#password' });
    await click('button[type="submit"]');
    await waitFor(() => location.pathname === '/track', 'the track page after signing in', 20_000);
  }

  /**
   * The program's local storage as it lies on disk (WebKit writes it in batches, so a killed program
   * loses the last moments of writes, as a crash would): key to value, for the app origin.
   */
  async function storedLocal() {
    const file = path.join(base.XDG_DATA_HOME, 'live.quenlo.app/webview/localstorage/quenlo_localhost_0.localstorage');
    if (!existsSync(file)) return {};
    const script = [
      'import json, sqlite3, sys',
      'db = sqlite3.connect(sys.argv[1], timeout=5)',
      'rows = db.execute("select key, value from ItemTable").fetchall()',
      'print(json.dumps({k: (v.decode("utf-16-le") if isinstance(v, bytes) else v) for k, v in rows}))',
    ].join('\n');
    const { stdout } = await run('python3', ['-c', script, file]);
    return JSON.parse(stdout);
  }

  /** Waits until the page's values of `keys` in local storage are on disk, so a kill keeps them. */
  async function persisted(keys) {
    const want = await evaluate((k) => Object.fromEntries(k.map((key) => [key, localStorage.getItem(key)])), keys);
    await poll(async () => {
      const disk = await storedLocal();
      return keys.every((k) => (disk[k] ?? null) === want[k]);
    }, `${keys.join(', ')} written to disk`, 15_000);
  }

  /** PSS of every process of the program (the shell, its web and network processes), in KiB. */
  const pss = () => (rig.shell?.alive() ? pssOfTree(rig.shell.proc.pid) : []);

  return Object.assign(rig, {
    env: base,
    start,
    kill,
    wipe,
    restart,
    evaluate,
    waitFor,
    window: windowInfo,
    click,
    key,
    type,
    xdotool,
    goto,
    path: path_,
    signIn,
    storedLocal,
    persisted,
    pss,
    close,
  });
}

/**
 * One rig for a test file: started before its tests and closed after them; before each test the
 * double goes back to its seed and the program is ended (each test starts it, on a fresh profile
 * unless the test keeps it).
 */
export function useShellRig(options) {
  const rig = {};
  before(async () => {
    Object.assign(rig, await startShellRig(options));
  });
  after(async () => {
    await rig.close?.();
  });
  beforeEach(async () => {
    await rig.wipe?.();
    await rig.double?.control('POST', 'reset', {});
  });
  return rig;
}
