// Developer mode: a hidden device switch for testing against another service instance, with an override
// of the API base. State lives in local storage; listeners hear every change made here.
import { useSyncExternalStore } from "react";
import { listenerSet } from "./listeners";
import { TokenStore } from "./session/tokenStore";
import { settings } from "./settings";
import { readLocal, removeLocal, writeLocal } from "./storage";

export const devModeKey = "qn_dev_mode";
export const devApiUrlKey = "qn_dev_api_url";

/** Clicks on the version number that open the code dialog, each within `unlockClickGapMs` of the last. */
export const unlockClicks = 7;
export const unlockClickGapMs = 1500;

/**
 * API bases the developer section offers. The local one names the loopback address: the page's policy lets
 * it through, and "localhost" may resolve to an address the development server does not listen on.
 */
export const apiBasePresets = {
  production: settings.apiBase,
  local: "http://127.0.0.1:8000/api/",
} as const;

const { notify, subscribe } = listenerSet();
const baseChange = listenerSet();

export type ApiBaseCheck = { ok: true; base: string } | { ok: false; reason: string };

export const apiBaseReasons = {
  unreadable: "That is not a web address.",
  scheme: "The address must start with https:// (or http:// on this computer).",
  insecure: "Use https:// for a service on another computer; plain http:// only reaches this computer.",
  path: "The address must end with /api/.",
  extra: "The address must not carry a query, a fragment or a user name.",
} as const;

function isLoopbackHost(hostname: string): boolean {
  return hostname === "localhost" || hostname === "[::1]" || /^127(\.\d{1,3}){3}$/.test(hostname);
}

/**
 * Whether a text can be the service's base: an http(s) address that parses and ends with "/api/", over
 * https, or over plain http only to this computer.
 */
export function checkApiBase(text: string): ApiBaseCheck {
  const trimmed = text.trim();
  let url: URL;
  try {
    url = new URL(trimmed);
  } catch {
    return { ok: false, reason: apiBaseReasons.unreadable };
  }
  if (url.protocol !== "https:" && url.protocol !== "http:") return { ok: false, reason: apiBaseReasons.scheme };
  if (url.protocol === "http:" && !isLoopbackHost(url.hostname)) return { ok: false, reason: apiBaseReasons.insecure };
  if (url.search || url.hash || url.username || url.password || trimmed.includes("?") || trimmed.includes("#")) {
    return { ok: false, reason: apiBaseReasons.extra };
  }
  if (!url.pathname.endsWith("/api/")) return { ok: false, reason: apiBaseReasons.path };
  return { ok: true, base: url.href };
}

/** The base the API client uses now (the override, else the build's). */
function effectiveBase(): string {
  return apiBaseOverride() ?? settings.apiBase;
}

/**
 * Runs a change of the developer keys. When it moves the effective base, the session ends here at once
 * (its four keys are cleared): tokens issued by one service must never be sent to another.
 */
function changingBase(change: () => void): void {
  const before = effectiveBase();
  change();
  if (effectiveBase() !== before) {
    TokenStore.clearTokens();
    baseChange.notify();
  }
  notify();
}

/** Hears every change of the effective API base made through this module (the session signs out). */
export const onApiBaseChange = baseChange.subscribe;

export function isDeveloperMode(): boolean {
  return readLocal(devModeKey) === "true";
}

export function setDeveloperMode(on: boolean): void {
  changingBase(() => {
    if (on) {
      writeLocal(devModeKey, "true");
    } else {
      removeLocal(devModeKey);
      removeLocal(devApiUrlKey);
    }
  });
}

/** The stored override, whatever the mode; the empty text when none. */
export function storedApiBaseOverride(): string {
  return readLocal(devApiUrlKey) ?? "";
}

/** The override in force: only while developer mode is on, and only a base that passes `checkApiBase`. */
export function apiBaseOverride(): string | null {
  if (!isDeveloperMode()) return null;
  const trimmed = storedApiBaseOverride().trim();
  if (trimmed === "" || !checkApiBase(trimmed).ok) return null;
  return trimmed;
}

/** Stores the override trimmed, or removes it when blank; a text that is no valid base is refused. */
export function setApiBaseOverride(text: string): ApiBaseCheck | { ok: true; base: "" } {
  const trimmed = text.trim();
  if (trimmed === "") {
    changingBase(() => removeLocal(devApiUrlKey));
    return { ok: true, base: "" };
  }
  const check = checkApiBase(trimmed);
  if (check.ok) changingBase(() => writeLocal(devApiUrlKey, trimmed));
  return check;
}

export function useDeveloperMode(): boolean {
  return useSyncExternalStore(subscribe, isDeveloperMode, () => false);
}

export function useApiBaseOverride(): string | null {
  return useSyncExternalStore(subscribe, apiBaseOverride, () => null);
}

/** The access code is compared as text with what the user typed. */
export function isDeveloperCode(code: string): boolean {
  return settings.developerAccessCode !== "" && code === settings.developerAccessCode;
}

/**
 * Counts clicks on the version number. `click` answers true on the click that should open the code
 * dialog (the seventh, each within 1500 ms of the previous one); clicks while the mode is on do nothing.
 */
export function createUnlockCounter() {
  let count = 0;
  let last = 0;
  return {
    click(now: number = Date.now()): boolean {
      if (isDeveloperMode()) return false;
      if (now - last > unlockClickGapMs) count = 0;
      count += 1;
      last = now;
      if (count < unlockClicks) return false;
      count = 0;
      return true;
    },
  };
}
