"use client";
// Whether the service can be used now: the web view's online flag, whether the API answered last time,
// and the developer switch that forces offline. While offline the API base is probed until it answers.
// The displayed state turns offline only after a grace time so a short hiccup does not flash badges.
import { CloudOff } from "lucide-react";
import Link from "next/link";
import { useSyncExternalStore, type ReactNode } from "react";
import { resolveApiBase } from "./api/base";
import { listenerSet } from "./listeners";
import { readLocal, removeLocal, writeLocal } from "./storage";
import { buttonVariants } from "./ui/button";
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from "./ui/tooltip";

export const forceOfflineKey = "qn_dev_force_offline";
export const probeTimeoutMs = 5000;
export const firstProbeDelayMs = 1000;
export const nextProbeDelayMs = 20_000;
export const offlineGraceMs = 2500;
export const loadGraceMs = 5000;

const state = {
  browserOnline: true,
  apiReachable: true,
  forceOffline: false,
  displayedOnline: true,
};
let probeTimer: ReturnType<typeof setTimeout> | null = null;
let probeRunning = false;
let offlineTimer: ReturnType<typeof setTimeout> | null = null;

const { notify, subscribe } = listenerSet();

/** The raw state: not forced offline, the web view online and the API answering. */
export function isOnline(): boolean {
  return !state.forceOffline && state.browserOnline && state.apiReachable;
}

export function isDisplayedOnline(): boolean {
  return state.displayedOnline;
}

function probeNeeded(): boolean {
  return !state.forceOffline && !isOnline();
}

function cancelOfflineTimer() {
  if (offlineTimer !== null) {
    clearTimeout(offlineTimer);
    offlineTimer = null;
  }
}

function setDisplayed(online: boolean) {
  if (state.displayedOnline === online) return;
  state.displayedOnline = online;
  notify();
}

function decideDisplayed(graceMs: number) {
  if (isOnline()) {
    cancelOfflineTimer();
    setDisplayed(true);
    return;
  }
  if (state.forceOffline) {
    cancelOfflineTimer();
    setDisplayed(false);
    return;
  }
  if (!state.displayedOnline || offlineTimer !== null) return;
  offlineTimer = setTimeout(() => {
    offlineTimer = null;
    if (!isOnline()) setDisplayed(false);
  }, graceMs);
}

function scheduleProbe(delayMs: number) {
  if (probeTimer !== null || probeRunning || !probeNeeded()) return;
  probeTimer = setTimeout(() => {
    probeTimer = null;
    void probe();
  }, delayMs);
}

function cancelProbe() {
  if (probeTimer !== null) {
    clearTimeout(probeTimer);
    probeTimer = null;
  }
}

function recompute() {
  notify();
  decideDisplayed(offlineGraceMs);
  if (probeNeeded()) scheduleProbe(firstProbeDelayMs);
  else cancelProbe();
}

async function probe() {
  if (!probeNeeded()) return;
  probeRunning = true;
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), probeTimeoutMs);
  try {
    await fetch(resolveApiBase(), { cache: "no-store", signal: controller.signal });
    setApiReachable(true);
  } catch {
    // still unreachable: try again later
  } finally {
    clearTimeout(timer);
    probeRunning = false;
    scheduleProbe(nextProbeDelayMs);
  }
}

/**
 * Records whether the API answered; only a change has effects. Any answer of the service (or the realtime
 * channel opening) proves the network works as well, so the state turns online at once instead of waiting
 * for the next probe or for the web view's own online flag, which can lag or stay false.
 */
export function setApiReachable(reachable: boolean): void {
  if (reachable) {
    if (state.apiReachable && state.browserOnline) return;
    state.apiReachable = true;
    state.browserOnline = true;
    recompute();
    return;
  }
  if (!state.apiReachable) return;
  state.apiReachable = false;
  recompute();
}

export function isForceOffline(): boolean {
  return state.forceOffline;
}

export function setForceOffline(on: boolean): void {
  if (on) writeLocal(forceOfflineKey, "true");
  else removeLocal(forceOfflineKey);
  if (state.forceOffline === on) return;
  state.forceOffline = on;
  recompute();
}

function load() {
  if (typeof window === "undefined") return;
  state.browserOnline = typeof navigator === "undefined" || navigator.onLine !== false;
  state.forceOffline = readLocal(forceOfflineKey) === "true";
  window.addEventListener("online", () => {
    state.browserOnline = true;
    state.apiReachable = true;
    recompute();
  });
  window.addEventListener("offline", () => {
    state.browserOnline = false;
    recompute();
  });
  decideDisplayed(loadGraceMs);
  scheduleProbe(firstProbeDelayMs);
}
load();

export const ConnectivityState = {
  isOnline,
  isDisplayedOnline,
  setApiReachable,
  isForceOffline,
  setForceOffline,
  subscribe,
};

export function useIsOnline(): boolean {
  return useSyncExternalStore(subscribe, isOnline, () => true);
}

export function useDisplayedOnline(): boolean {
  return useSyncExternalStore(subscribe, isDisplayedOnline, () => true);
}

export function useIsForceOffline(): boolean {
  return useSyncExternalStore(subscribe, isForceOffline, () => false);
}

export interface OfflineNoticeProps {
  feature?: string;
  description?: string;
  showTrackCta?: boolean;
}

/** Stands in for a section that needs the service while offline. */
export function OfflineNotice({ feature = "This section", description, showTrackCta = true }: OfflineNoticeProps) {
  return (
    <div role="status" className="mx-auto flex max-w-md flex-col items-center gap-3 px-6 py-12 text-center">
      <CloudOff aria-hidden className="size-10 text-muted-foreground" />
      <h2 className="text-lg font-semibold">{feature} isn’t available offline</h2>
      <p className="text-sm text-muted-foreground">
        {description ??
          "This needs a connection to your account. It’ll be back as soon as you’re online again — your time tracking keeps working in the meantime."}
      </p>
      {showTrackCta && (
        <Link href="/track" className={`mt-2 ${buttonVariants({ variant: "outline" })}`}>
          Go to tracking
        </Link>
      )}
    </div>
  );
}

export interface OfflineGateProps {
  children: ReactNode;
  label?: string;
}

/** While offline, wraps a control (which the caller disables) with a tooltip that says why. */
export function OfflineGate({ children, label = "Not available offline" }: OfflineGateProps) {
  const online = useDisplayedOnline();
  if (online) return <>{children}</>;
  return (
    <TooltipProvider delayDuration={150}>
      <Tooltip>
        <TooltipTrigger asChild>
          <span tabIndex={0} className="inline-flex" data-offline-gate="">
            {children}
          </span>
        </TooltipTrigger>
        <TooltipContent>{label}</TooltipContent>
      </Tooltip>
    </TooltipProvider>
  );
}
