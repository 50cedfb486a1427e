// Developer mode: a hidden device switch for testing against another service instance, with an override
// of the API base. State lives in local storage; listeners hear every change made here.
import { useSyncExternalStore } from "react";
import { listenerSet } from "./listeners";
import { settings } from "./settings";
import { readLocal, removeLocal, writeLocal } from "./storage";

export const devModeKey = "qn_dev_mode";
export const devApiUrlKey = "qn_dev_api_url";

/** Clicks on the version number that open the code dialog, each within `unlockClickGapMs` of the last. */
export const unlockClicks = 7;
export const unlockClickGapMs = 1500;

/** API bases the developer section offers. */
export const apiBasePresets = {
  production: settings.apiBase,
  local: "http://localhost:8000/api/",
} as const;

const { notify, subscribe } = listenerSet();

export function isDeveloperMode(): boolean {
  return readLocal(devModeKey) === "true";
}

export function setDeveloperMode(on: boolean): void {
  if (on) {
    writeLocal(devModeKey, "true");
  } else {
    removeLocal(devModeKey);
    removeLocal(devApiUrlKey);
  }
  notify();
}

/** The stored override, whatever the mode; the empty text when none. */
export function storedApiBaseOverride(): string {
  return readLocal(devApiUrlKey) ?? "";
}

/** The override in force: only while developer mode is on, and only when not blank. */
export function apiBaseOverride(): string | null {
  if (!isDeveloperMode()) return null;
  const trimmed = storedApiBaseOverride().trim();
  return trimmed === "" ? null : trimmed;
}

export function setApiBaseOverride(text: string): void {
  const trimmed = text.trim();
  if (trimmed === "") removeLocal(devApiUrlKey);
  else writeLocal(devApiUrlKey, trimmed);
  notify();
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
