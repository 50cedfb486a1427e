// Stale script files: the program was updated while the window stayed open, so the page's own script
// chunks no longer match what is served. Such errors reload the window, at most once in 10 minutes.

export const STALE_RELOAD_KEY = "qn-stale-bundle-reload";
export const STALE_RELOAD_WINDOW_MS = 600_000;

// The bundler of this build is Turbopack. Its browser runtime (inside next's native module,
// @next/swc-*/next-swc.*.node) fails a chunk with
//   `Failed to load chunk ${chunkUrl} ${loadReason}` and error.name = 'ChunkLoadError'
// ("from module …", "as a runtime dependency of chunk …"). The name is the main test; the message
// pattern catches the error after something rewrapped it under another name. The other patterns are
// webpack's "Loading chunk N failed" and the engines' wording for a failed dynamic import.
const STALE_MESSAGES = [
  /failed to load chunk /i,
  /loading chunk \S+ failed/i,
  /failed to fetch dynamically imported module/i,
  /error loading dynamically imported module/i,
  /importing a module script failed/i,
];
// Reading `call` of a module factory that is missing: Chromium "Cannot read properties of undefined
// (reading 'call')", WebKit "undefined is not an object (evaluating 'x[y].call')".
const UNDEFINED_CALL = [/cannot read propert(?:y|ies) of undefined \(reading 'call'\)/i, /undefined is not an object \(evaluating '[^']*\.call'\)/i];
const OWN_SCRIPT = /\/_next\/static\//;

export function isStaleScriptError(value: unknown): boolean {
  if (!value || typeof value !== "object") return false;
  const { name, message, stack } = value as { name?: unknown; message?: unknown; stack?: unknown };
  if (name === "ChunkLoadError") return true;
  if (typeof message !== "string") return false;
  if (STALE_MESSAGES.some((re) => re.test(message))) return true;
  return UNDEFINED_CALL.some((re) => re.test(message)) && typeof stack === "string" && OWN_SCRIPT.test(stack);
}

export interface ReloadDeps {
  now: () => number;
  storage: () => Storage | null;
  reload: () => void;
}

const browserDeps: ReloadDeps = {
  now: () => Date.now(),
  storage: () => (typeof window === "undefined" ? null : window.sessionStorage),
  reload: () => window.location.reload(),
};

/**
 * Reloads for a stale-script error unless this window did so in the last 10 minutes. Returns whether
 * it reloaded (the caller then silences the error). Without usable session storage nothing reloads:
 * the mark could not stop a reload loop.
 */
export function reloadForStaleScript(error: unknown, deps: ReloadDeps = browserDeps): boolean {
  if (!isStaleScriptError(error)) return false;
  try {
    const storage = deps.storage();
    if (!storage) return false;
    const raw = storage.getItem(STALE_RELOAD_KEY);
    const last = raw === null || raw.trim() === "" ? NaN : Number(raw);
    const now = deps.now();
    if (Number.isFinite(last) && now - last <= STALE_RELOAD_WINDOW_MS) return false;
    storage.setItem(STALE_RELOAD_KEY, String(now));
    if (storage.getItem(STALE_RELOAD_KEY) !== String(now)) return false;
  } catch {
    return false;
  }
  deps.reload();
  return true;
}
