// Page-wide records of two refusals: the upgrade block (HTTP 426) and the rate-limit window (HTTP 429).
import { useSyncExternalStore } from "react";
import { listenerSet } from "../listeners";

// --- upgrade required -------------------------------------------------------------------------------

export const defaultUpgradeDetail =
  "This version of Quenlo no longer works. Please update to the latest version to continue.";

let upgradeDetail: string | null = null;
const upgradeListeners = listenerSet();

/** Sets the upgrade record once per page; later calls change nothing. */
export function raiseUpgradeRequired(body: unknown): void {
  if (upgradeDetail !== null) return;
  const detail =
    body !== null && typeof body === "object" && !Array.isArray(body) ? (body as { detail?: unknown }).detail : undefined;
  upgradeDetail = typeof detail === "string" && detail.trim() !== "" ? detail : defaultUpgradeDetail;
  upgradeListeners.notify();
}

/** The detail of the upgrade block, or null while none is set. */
export function getUpgradeRequired(): string | null {
  return upgradeDetail;
}

export const subscribeUpgradeRequired = upgradeListeners.subscribe;

export function useUpgradeRequired(): string | null {
  return useSyncExternalStore(upgradeListeners.subscribe, getUpgradeRequired, () => null);
}

// --- rate limit -------------------------------------------------------------------------------------

export const rateLimitCode = "rate_limited";
export const defaultRateLimitSeconds = 60;

export type RateLimitKind = "read" | "write";

export interface RateLimitWindow {
  retryAfterSeconds: number;
  until: number;
  kind: RateLimitKind;
}

export interface RateLimitNotice {
  seq: number;
  retryAfterSeconds: number;
  kind: RateLimitKind;
}

let rateWindow: RateLimitWindow | null = null;
let rateNotice: RateLimitNotice | null = null;
const rateListeners = listenerSet();

export function isRateLimitBody(body: unknown): boolean {
  return (
    body !== null &&
    typeof body === "object" &&
    !Array.isArray(body) &&
    (body as { code?: unknown }).code === rateLimitCode
  );
}

/** The first finite positive wait of the body's `retry_after_seconds` and the header, rounded up; else 60. */
export function retryAfterFrom(body: unknown, header: string | null | undefined): number {
  const fromBody =
    body !== null && typeof body === "object" ? Number((body as { retry_after_seconds?: unknown }).retry_after_seconds) : NaN;
  const fromHeader = header === null || header === undefined || header.trim() === "" ? NaN : Number(header);
  for (const value of [fromBody, fromHeader]) {
    if (Number.isFinite(value) && value > 0) return Math.ceil(value);
  }
  return defaultRateLimitSeconds;
}

/** Opens or widens the rate-limit window; true when the user should be told (a new notice). */
export function noteRateLimit(seconds: number, kind: RateLimitKind, now: number = Date.now()): boolean {
  const counting = rateWindow && rateWindow.until > now ? rateWindow : null;
  const due = !counting || (kind === "write" && counting.kind === "read");
  rateWindow = {
    retryAfterSeconds: seconds,
    until: Math.max(now + seconds * 1000, counting?.until ?? 0),
    kind: counting?.kind === "write" ? "write" : kind,
  };
  if (!due) return false;
  rateNotice = { seq: (rateNotice?.seq ?? 0) + 1, retryAfterSeconds: seconds, kind };
  rateListeners.notify();
  return true;
}

export function getRateLimitWindow(): RateLimitWindow | null {
  return rateWindow;
}

export function getRateLimitNotice(): RateLimitNotice | null {
  return rateNotice;
}

export const subscribeRateLimit = rateListeners.subscribe;

export function useRateLimitNotice(): RateLimitNotice | null {
  return useSyncExternalStore(rateListeners.subscribe, getRateLimitNotice, () => null);
}

export function rateLimitText(seconds: number, kind: RateLimitKind): string {
  const wait = seconds === 1 ? "1 second" : `${seconds} seconds`;
  return kind === "write"
    ? `Too many requests in a short time, so your last change was not saved. Try again in ${wait}.`
    : `Too many requests in a short time, so some data could not be loaded. It will be back in ${wait}.`;
}
