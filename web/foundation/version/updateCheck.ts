// Whether a newer desktop release exists: one unauthenticated request on first use, every 6 hours and on
// focus after 6 hours, shared by every reader of the page (the sidebar's About button and the About panel).
import { useEffect, useSyncExternalStore } from "react";
import { clientVersion, platformFromUserAgent } from "../api/base";
import { isForceOffline } from "../connectivity";
import { listenerSet } from "../listeners";
import { checkIntervalMs, fetchCheck } from "./policy";
import { releaseFromAnswer, type DesktopRelease } from "./versions";

/** The newest desktop release for the platform that the user agent names, or null for no result. */
export async function checkDesktopVersion(currentVersion: string, userAgent: string): Promise<DesktopRelease | null> {
  const platform = platformFromUserAgent(userAgent);
  if (isForceOffline() || platform === null) return null;
  const answer = await fetchCheck("desktop-version/", { "X-Client-Version": currentVersion });
  return answer === null ? null : releaseFromAnswer(answer, platform, currentVersion);
}

export interface UpdateCheckState {
  updateAvailable: boolean;
  latestVersion: string | null;
  downloadUrl: string | null;
  checking: boolean;
  lastChecked: number | null;
  currentVersion: string;
}

const initial: UpdateCheckState = {
  updateAvailable: false,
  latestVersion: null,
  downloadUrl: null,
  checking: false,
  lastChecked: null,
  currentVersion: clientVersion,
};

let state = initial;
/** When the last check ended, with or without a result. */
let endedAt = 0;
let running: Promise<void> | null = null;
const listeners = listenerSet();

function setState(next: Partial<UpdateCheckState>) {
  state = { ...state, ...next };
  listeners.notify();
}

/** Runs a check at once (joining one that runs); a result replaces the values, no result keeps them. */
export function checkForUpdates(): Promise<void> {
  if (running) return running;
  setState({ checking: true });
  running = (async () => {
    try {
      const release = await checkDesktopVersion(clientVersion, typeof navigator === "undefined" ? "" : navigator.userAgent);
      if (release) setState({ ...release, lastChecked: Date.now() });
    } finally {
      endedAt = Date.now();
      running = null;
      setState({ checking: false });
    }
  })();
  return running;
}

let started = false;

function startChecks() {
  if (started || typeof window === "undefined") return;
  started = true;
  void checkForUpdates();
  setInterval(() => void checkForUpdates(), checkIntervalMs);
  window.addEventListener("focus", () => {
    if (endedAt === 0 || Date.now() - endedAt >= checkIntervalMs) void checkForUpdates();
  });
}

export function useUpdateCheck(): UpdateCheckState & { checkForUpdates: () => Promise<void> } {
  useEffect(startChecks, []);
  const current = useSyncExternalStore(listeners.subscribe, () => state, () => initial);
  return { ...current, checkForUpdates };
}
