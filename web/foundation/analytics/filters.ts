// What leaves the window for the analytics service, decided by plain functions: the properties put on
// every event, the clean-up of addresses (no query, no fragment, no token in a path), and the filter
// that drops noisy or repeated exception reports.

/** Our own opt-out key: the analytics library keeps its consent ("0" or "1") under it. */
export const ANALYTICS_OPT_OUT_KEY = "qn-analytics-opt-out";

/**
 * Class for elements whose content must never reach the analytics service: automatic capture skips
 * them and session recordings show a blank box instead (token values, support messages, addresses).
 */
export const NO_CAPTURE_CLASS = "ph-no-capture";

export const EXCEPTION_LIMIT = 20;

export type AppPlatform = "windows" | "macos" | "linux" | "web";

export function appPlatform(userAgent: string): AppPlatform {
  if (/windows/i.test(userAgent)) return "windows";
  if (/mac os x|macintosh/i.test(userAgent)) return "macos";
  if (/linux/i.test(userAgent) && !/android/i.test(userAgent)) return "linux";
  return "web";
}

export function eventProperties(userAgent: string, version: string) {
  return { app_platform: appPlatform(userAgent), app_version: version, app_channel: "download" };
}

/** Local storage keys left by earlier analytics clients (identity, consent, conversations). */
export function isLeftoverKey(key: string): boolean {
  return key !== ANALYTICS_OPT_OUT_KEY && (key.startsWith("ph_") || key.startsWith("__ph_") || key.startsWith("$conversations"));
}

// Routes whose last path segment is a one-time token.
const tokenRoutes = ["/verify-email/", "/reset-password/", "/unsubscribe/"];

function scrubPath(path: string): string {
  for (const route of tokenRoutes) {
    if (path.startsWith(route) && path.length > route.length) return `${route}:token`;
  }
  return path;
}

/**
 * An address without its query and fragment, and with a token segment replaced by ":token". Works on
 * absolute addresses and on bare paths; any other text comes back unchanged.
 */
export function scrubUrl(text: string): string {
  const absolute = /^[a-z][a-z0-9+.-]*:\/\//i.exec(text);
  if (!absolute && !text.startsWith("/")) return text;
  const cut = text.search(/[?#]/);
  const bare = cut === -1 ? text : text.slice(0, cut);
  if (!absolute) return scrubPath(bare);
  const pathStart = bare.indexOf("/", absolute[0].length);
  if (pathStart === -1) return bare;
  return bare.slice(0, pathStart) + scrubPath(bare.slice(pathStart));
}

const urlKey = /(url|referrer|referer|href|pathname)$/i;
// Texts of the page as automatic capture and recordings take them (a clicked element's text, the
// text nodes of a recording).
const pageTextKey = /^(\$el_text|textContent)$/;
const emailAddress = /[A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,}/gi;
const accessToken = /\b[a-z]{2}_[A-Za-z0-9_-]{43}\b/g;

/**
 * Page text with e-mail addresses and access-token values blanked: the last guard behind the
 * no-capture class, for a secret shown somewhere nobody marked.
 */
export function scrubText(text: string): string {
  return text.replace(emailAddress, "[email]").replace(accessToken, "[token]");
}

// Walks objects and lists, rewriting every text held under an address-like key. Recordings hold the
// page's links and location under "href" at any depth, so the walk goes all the way down.
function scrubValue(value: unknown, key: string): unknown {
  if (typeof value === "string") {
    if (key === "$elements_chain") {
      return value
        .replace(/(href=")([^"]*)(")/g, (_m, a, url, b) => a + scrubUrl(url) + b)
        .replace(/(text=")([^"]*)(")/g, (_m, a, text, b) => a + scrubText(text) + b);
    }
    if (pageTextKey.test(key)) return scrubText(value);
    return urlKey.test(key) ? scrubUrl(value) : value;
  }
  if (Array.isArray(value)) {
    let changed = false;
    const out = value.map((item) => {
      const next = scrubValue(item, key);
      if (next !== item) changed = true;
      return next;
    });
    return changed ? out : value;
  }
  if (value && typeof value === "object") {
    let out: Record<string, unknown> | null = null;
    for (const [name, item] of Object.entries(value)) {
      const next = scrubValue(item, name);
      if (next !== item) {
        out ??= { ...(value as Record<string, unknown>) };
        out[name] = next;
      }
    }
    return out ?? value;
  }
  return value;
}

export interface OutgoingEvent {
  event: string;
  properties: Record<string, unknown>;
  $set?: Record<string, unknown>;
  $set_once?: Record<string, unknown>;
  [key: string]: unknown;
}

/** The event with every address, and the secrets in page texts, scrubbed from its properties. */
export function scrubEvent<E extends OutgoingEvent>(event: E): E {
  const out = { ...event, properties: scrubValue(event.properties, "") as Record<string, unknown> };
  if (event.$set) out.$set = scrubValue(event.$set, "") as Record<string, unknown>;
  if (event.$set_once) out.$set_once = scrubValue(event.$set_once, "") as Record<string, unknown>;
  return out;
}

interface StackFrame {
  filename?: string;
  function?: string;
  lineno?: number;
}
interface ExceptionRecord {
  type?: string;
  value?: string;
  stacktrace?: { frames?: StackFrame[] };
}

const noisyValue = /resizeobserver loop|^failed to fetch$|^load failed$|networkerror when attempting to fetch resource/i;
const extensionFile = /^(chrome|moz|safari|safari-web)-extension:/i;

function isNoise(exception: ExceptionRecord): boolean {
  if (typeof exception.value === "string" && noisyValue.test(exception.value)) return true;
  return (exception.stacktrace?.frames ?? []).some((frame) => extensionFile.test(frame.filename ?? ""));
}

function exceptionKey(first: ExceptionRecord): string {
  const frames = first.stacktrace?.frames ?? [];
  const last = frames[frames.length - 1];
  const where = last ? [last.filename ?? "", last.function ?? "", last.lineno ?? ""].join(":") : "";
  return [first.type || "Error", first.value ?? "", where].join("|");
}

/**
 * The filter every outgoing event passes: exceptions from the network, layout loops or browser
 * extensions are dropped, each distinct exception is sent once, and at most `limit` per page.
 */
export function createExceptionFilter(limit = EXCEPTION_LIMIT) {
  const sent = new Set<string>();
  return function exceptionFilter<E extends OutgoingEvent>(event: E | null): E | null {
    if (!event || event.event !== "$exception") return event;
    const list = (event.properties.$exception_list as ExceptionRecord[] | undefined) ?? [];
    if (list.some(isNoise)) return null;
    if (sent.size >= limit) return null;
    const key = exceptionKey(list[0] ?? {});
    if (sent.has(key)) return null;
    sent.add(key);
    return event;
  };
}
