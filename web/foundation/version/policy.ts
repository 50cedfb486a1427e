// The version policy of this page: one unauthenticated request for the policy of the program's platform,
// on first use, every 6 hours and on focus after 6 hours; the standing it gives; the developer's
// simulation of an old version; and the links where an update is had.
import { useEffect, useSyncExternalStore } from "react";
import { useUpgradeRequired } from "../api/limits";
import { clientType, clientVersion, resolveApiBase } from "../api/base";
import { isForceOffline, setApiReachable } from "../connectivity";
import { listenerSet } from "../listeners";
import { settings } from "../settings";
import { readLocal, removeLocal, writeLocal } from "../storage";
import {
  isPolicyPlatform,
  policyFromAnswer,
  standingOf,
  type PolicyPlatform,
  type Standing,
  type VersionPolicy,
} from "./versions";

export const checkIntervalMs = 21_600_000;
export const checkTimeoutMs = 10_000;
export const nudgeKey = "qn-version-nudge";
export const simulateKey = "qn_simulate_version";
const simulatedVersion = "9999.0.0";

/** Where an update is had, by platform; the program's own channel is the download page. */
export const storeLinks: { installChannel: "download"; links: Partial<Record<PolicyPlatform, string>> } = {
  installChannel: "download",
  links: {
    linux: settings.linuxDownloadUrl || undefined,
    windows: settings.windowsDownloadUrl || undefined,
    macos: settings.phoneStoreIds.apple ? `https://apps.apple.com/app/id${settings.phoneStoreIds.apple}` : undefined,
    ios: settings.phoneStoreIds.apple ? `https://apps.apple.com/app/id${settings.phoneStoreIds.apple}` : undefined,
    android: settings.phoneStoreIds.google
      ? `https://play.google.com/store/apps/details?id=${encodeURIComponent(settings.phoneStoreIds.google)}`
      : undefined,
  },
};

export function storeLink(platform: string | null): string | null {
  return isPolicyPlatform(platform) ? (storeLinks.links[platform] ?? null) : null;
}

// --- the fetch of one answer, shared with the release check ---------------------------------------------

/** GETs an unauthenticated check; any answer counts as reachable. The parsed body, or null for no result. */
export async function fetchCheck(path: string, headers: Record<string, string>): Promise<unknown> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), checkTimeoutMs);
  try {
    const response = await fetch(resolveApiBase() + path, { cache: "no-store", headers, signal: controller.signal });
    setApiReachable(true);
    if (!response.ok) return null;
    return JSON.parse(await response.text());
  } catch {
    return null;
  } finally {
    clearTimeout(timer);
  }
}

// --- the page's state ---------------------------------------------------------------------------------

interface PolicyState {
  standing: Standing;
  policy: VersionPolicy | null;
  platform: PolicyPlatform | null;
  /** When the last check ended (ms), 0 before the first. */
  checkedAt: number;
}

let state: PolicyState = { standing: "unknown", policy: null, platform: null, checkedAt: 0 };
const listeners = listenerSet();

function setState(next: Partial<PolicyState>) {
  state = { ...state, ...next };
  listeners.notify();
}

/** One check of the policy; a result replaces the standing, no result keeps it. */
export async function checkVersionPolicy(): Promise<void> {
  const platform = clientType();
  if (isForceOffline() || !isPolicyPlatform(platform)) return;
  const answer = await fetchCheck("version-policy/", { "X-Client-Type": platform, "X-Client-Version": clientVersion });
  const policy = answer === null ? null : policyFromAnswer(answer, platform);
  if (policy === null) setState({ checkedAt: Date.now() });
  else setState({ standing: standingOf(clientVersion, policy), policy, platform, checkedAt: Date.now() });
}

let started = false;

/** Starts the checks once per page: now, every 6 hours, and on focus when none ran yet or the last is 6 hours old. */
function startChecks() {
  if (started || typeof window === "undefined") return;
  started = true;
  installSimulationHook();
  const platform = clientType();
  if (!isPolicyPlatform(platform)) return;
  setState({ platform });
  void checkVersionPolicy();
  setInterval(() => void checkVersionPolicy(), checkIntervalMs);
  window.addEventListener("focus", () => {
    if (state.checkedAt === 0 || Date.now() - state.checkedAt >= checkIntervalMs) void checkVersionPolicy();
  });
}

// --- simulation -----------------------------------------------------------------------------------------

type Simulated = "outdated" | "unsupported" | null;
let simulated: Simulated | undefined; // undefined until read once per page

function asSimulated(value: unknown): Simulated {
  return value === "outdated" || value === "unsupported" ? value : null;
}

function readSimulated(): Simulated {
  if (simulated === undefined) simulated = asSimulated(readLocal(simulateKey));
  return simulated;
}

declare global {
  interface Window {
    __qnSimulateVersion?: (value?: string | null) => void;
  }
}

function installSimulationHook() {
  window.__qnSimulateVersion = (value) => {
    const next = asSimulated(value);
    if (next === null) removeLocal(simulateKey);
    else writeLocal(simulateKey, next);
    simulated = next;
    snapshot = null;
    listeners.notify();
  };
}

// --- the hook -------------------------------------------------------------------------------------------

export interface VersionPolicyView extends PolicyState {
  currentVersion: string;
}

let snapshot: VersionPolicyView | null = null;
let snapshotOf: PolicyState | null = null;

function currentView(): VersionPolicyView {
  if (snapshot !== null && snapshotOf === state) return snapshot;
  const pretend = readSimulated();
  snapshotOf = state;
  snapshot =
    pretend === null
      ? { ...state, currentVersion: clientVersion }
      : {
          ...state,
          standing: pretend,
          policy: { recommendedVersion: simulatedVersion, supportedVersion: simulatedVersion },
          platform: state.platform ?? "windows",
          currentVersion: clientVersion,
        };
  return snapshot;
}

const serverView: VersionPolicyView = { standing: "unknown", policy: null, platform: null, checkedAt: 0, currentVersion: clientVersion };

/** The page's standing and policy; the first use starts the checks. */
export function useVersionPolicy(): VersionPolicyView {
  useEffect(startChecks, []);
  return useSyncExternalStore(listeners.subscribe, currentView, () => serverView);
}

/** True while the update block stands: a 426 answer was seen, or the standing is "unsupported". */
export function useUpdateBlocked(): boolean {
  const upgrade = useUpgradeRequired();
  const { standing } = useVersionPolicy();
  return upgrade !== null || standing === "unsupported";
}
