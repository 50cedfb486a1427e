// The analytics client of the window: loaded late (after the load event, 5 s and an idle moment) so
// it never delays the first screen, only when the build has a project key, never in the floating
// panel. Without a key nothing here runs: no script is loaded, nothing is sent or stored, and
// `analyticsReady` stays pending.
import type { PostHog } from "posthog-js/dist/module.full.no-external";
import { apiClient } from "../api/client";
import { settings } from "../settings";
import { localKeys, removeLocal } from "../storage";
import { TokenStore } from "../session/tokenStore";
import {
  ANALYTICS_OPT_OUT_KEY,
  NO_CAPTURE_CLASS,
  createExceptionFilter,
  eventProperties,
  isLeftoverKey,
  scrubEvent,
  type OutgoingEvent,
} from "./filters";

export type AnalyticsClient = PostHog;

export const START_DELAY_MS = 5000;
export const IDLE_TIMEOUT_MS = 2000;

let resolveReady: (client: AnalyticsClient) => void = () => {};
/** The initialised client, once per page. Never rejects; without a key it never settles. */
export const analyticsReady: Promise<AnalyticsClient> = new Promise((resolve) => {
  resolveReady = resolve;
});

let client: AnalyticsClient | null = null;
let loading: Promise<void> | null = null;

export function analyticsWanted(path: string): boolean {
  return Boolean(settings.analyticsProjectKey) && !path.startsWith("/floating-panel");
}

/** Calls `run` once the load event has fired, 5 s have passed and the web view is idle (2 s at most). */
export function afterLoadAndIdle(run: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let idle: number | undefined;
  let cancelled = false;
  const whenIdle = () => {
    if (cancelled) return;
    if (typeof window.requestIdleCallback === "function") idle = window.requestIdleCallback(run, { timeout: IDLE_TIMEOUT_MS });
    else run();
  };
  const afterLoad = () => {
    timer = setTimeout(whenIdle, START_DELAY_MS);
  };
  if (document.readyState === "complete") afterLoad();
  else window.addEventListener("load", afterLoad, { once: true });
  return () => {
    cancelled = true;
    window.removeEventListener("load", afterLoad);
    if (timer !== undefined) clearTimeout(timer);
    if (idle !== undefined) window.cancelIdleCallback?.(idle);
  };
}

/** The library's configuration for this window. */
export function clientConfig(recordSessions: boolean) {
  const exceptionFilter = createExceptionFilter();
  return {
    api_host: `https://${settings.analyticsProxyHost}`,
    persistence: "memory" as const,
    // Consent is the one thing kept on the device, under our own key.
    consent_persistence_name: ANALYTICS_OPT_OUT_KEY,
    opt_out_capturing_persistence_type: "localStorage" as const,
    disable_external_dependency_loading: true,
    disable_surveys: true,
    disable_conversations: true,
    person_profiles: "identified_only" as const,
    capture_pageview: false,
    capture_pageleave: true,
    autocapture: true,
    disable_session_recording: !recordSessions,
    session_recording: { maskAllInputs: true, blockClass: NO_CAPTURE_CLASS },
    capture_exceptions: {
      capture_unhandled_errors: true,
      capture_unhandled_rejections: true,
      capture_console_errors: false,
    },
    before_send: (event: OutgoingEvent | null) => (event ? exceptionFilter(scrubEvent(event)) : null),
  };
}

/** Loads and initialises the client once per page; later calls share the first. */
export function startAnalytics(): Promise<void> {
  if (!settings.analyticsProjectKey) return Promise.resolve();
  loading ??= (async () => {
    // The build of the library that bundles its extensions and never fetches scripts of its own.
    const { default: posthog } = await import("posthog-js/dist/module.full.no-external");
    for (const key of localKeys()) if (isLeftoverKey(key)) removeLocal(key);
    const config = clientConfig(Boolean(TokenStore.getRefreshToken()));
    posthog.init(settings.analyticsProjectKey, {
      ...config,
      before_send: config.before_send as never,
      loaded: (instance) => {
        instance.register(eventProperties(navigator.userAgent, settings.version));
      },
    });
    client = posthog;
    resolveReady(client);
  })().catch((error) => {
    console.warn("Analytics could not start:", error);
  });
  return loading;
}

/** Reports an error when the client runs; does nothing otherwise, and never throws. */
export function reportException(error: unknown, properties?: Record<string, unknown>): void {
  try {
    if (!client) return;
    client.captureException(error instanceof Error ? error : new Error(String(error)), properties);
  } catch {
    // reporting must never break the caller
  }
}

export function capturePageView(target: AnalyticsClient, href: string): void {
  target.capture("$pageview", { $current_url: href });
}

// --- identity -----------------------------------------------------------------------------------

const hashes = new Map<string, string>();
let identified: string | null = null;
let identitySeq = 0;

/** Follows the signed-in user: identifies a new e-mail address (with its hash), resets on sign-out. */
export async function syncIdentity(target: AnalyticsClient, email: string | null): Promise<void> {
  const seq = ++identitySeq;
  if (!email) {
    if (identified === null) return;
    hashes.clear();
    target.stopSessionRecording();
    target.reset();
    identified = null;
    return;
  }
  if (email === identified) return;
  let hash = hashes.get(email);
  if (hash === undefined) {
    try {
      hash = (await apiClient.getAnalyticsIdentity()).hash;
      hashes.set(email, hash);
    } catch (error) {
      console.warn("Analytics identity hash unavailable:", error);
    }
  }
  // A later change (sign-out, another user) has taken over meanwhile.
  if (seq !== identitySeq) return;
  if (hash) target.set_config({ identity_distinct_id: email, identity_hash: hash });
  target.identify(email, { email });
  if (!target.sessionRecordingStarted() && !target.has_opted_out_capturing()) target.startSessionRecording();
  identified = email;
}

// --- opting out -----------------------------------------------------------------------------------

export function hasOptedOut(target: AnalyticsClient): boolean {
  return target.has_opted_out_capturing();
}

/** Stops or resumes counting this browser; the choice stays on the device under our own key. */
export function setOptedOut(target: AnalyticsClient, out: boolean): void {
  if (out) {
    target.stopSessionRecording();
    target.opt_out_capturing();
  } else {
    target.opt_in_capturing();
  }
}

/** For tests: forget the page's client and identity. */
export function resetAnalyticsForTests(): void {
  client = null;
  loading = null;
  hashes.clear();
  identified = null;
  identitySeq = 0;
}
