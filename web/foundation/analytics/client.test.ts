import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { apiClient } from "../api/client";
import { settings } from "../settings";
import { ANALYTICS_OPT_OUT_KEY } from "./filters";
import {
  afterLoadAndIdle,
  analyticsReady,
  clientConfig,
  hasOptedOut,
  reportException,
  resetAnalyticsForTests,
  setOptedOut,
  startAnalytics,
  syncIdentity,
  type AnalyticsClient,
} from "./client";

const pending = Symbol("pending");
const settle = <T,>(promise: Promise<T>) => Promise.race([promise, new Promise((r) => setTimeout(() => r(pending), 20))]);

afterEach(() => {
  settings.analyticsProjectKey = "";
  resetAnalyticsForTests();
  localStorage.clear();
});

describe("without a project key", () => {
  it("loads nothing, stores nothing, reports nothing and never settles analyticsReady", async () => {
    const fetchSpy = vi.spyOn(globalThis, "fetch");
    await startAnalytics();
    expect(() => reportException(new Error("boom"))).not.toThrow();
    expect(await settle(analyticsReady)).toBe(pending);
    expect(localStorage.length).toBe(0);
    expect(fetchSpy).not.toHaveBeenCalled();
  });
});

describe("start timing", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each([
    ["with an idle callback", true],
    ["without one", false],
  ])("runs 5 s after the load event, then at the next idle moment (%s)", (_name, hasIdle) => {
    const run = vi.fn();
    const idle = vi.fn((callback: () => void) => setTimeout(callback, 500) as unknown as number);
    vi.stubGlobal("requestIdleCallback", hasIdle ? idle : undefined);
    const ready = vi.spyOn(document, "readyState", "get").mockReturnValue("loading");
    afterLoadAndIdle(run);
    vi.advanceTimersByTime(10_000);
    expect(run).not.toHaveBeenCalled();

    ready.mockReturnValue("complete");
    window.dispatchEvent(new Event("load"));
    vi.advanceTimersByTime(4999);
    expect(run).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    if (hasIdle) {
      expect(idle).toHaveBeenCalledWith(run, { timeout: 2000 });
      expect(run).not.toHaveBeenCalled();
      vi.advanceTimersByTime(500);
    }
    expect(run).toHaveBeenCalledTimes(1);
    vi.unstubAllGlobals();
  });

  it("counts from now when the page has already loaded, and can be cancelled", () => {
    vi.stubGlobal("requestIdleCallback", undefined);
    const run = vi.fn();
    afterLoadAndIdle(run)();
    vi.advanceTimersByTime(10_000);
    expect(run).not.toHaveBeenCalled();
    afterLoadAndIdle(run);
    vi.advanceTimersByTime(5000);
    expect(run).toHaveBeenCalledTimes(1);
    vi.unstubAllGlobals();
  });
});

function fakeClient() {
  let recording = false;
  return {
    set_config: vi.fn(),
    identify: vi.fn(),
    reset: vi.fn(),
    has_opted_out_capturing: vi.fn(() => false),
    sessionRecordingStarted: vi.fn(() => recording),
    startSessionRecording: vi.fn(() => {
      recording = true;
    }),
    stopSessionRecording: vi.fn(() => {
      recording = false;
    }),
  };
}

describe("configuration", () => {
  it.each([
    [true, false],
    [false, true],
  ])("records sessions (masked) only with a stored refresh token: %s", (record, disabled) => {
    const config = clientConfig(record);
    expect(config).toMatchObject({
      persistence: "memory",
      capture_pageview: false,
      capture_pageleave: true,
      autocapture: true,
      disable_external_dependency_loading: true,
      disable_session_recording: disabled,
      session_recording: { maskAllInputs: true, blockClass: "ph-no-capture" },
      capture_exceptions: { capture_unhandled_errors: true, capture_unhandled_rejections: true, capture_console_errors: false },
    });
  });

  it("every outgoing event is scrubbed, then filtered", () => {
    const { before_send } = clientConfig(false);
    expect(before_send({ event: "$pageview", properties: { $current_url: "quenlo://localhost/watch?code=X" } })).toEqual({
      event: "$pageview",
      properties: { $current_url: "quenlo://localhost/watch" },
    });
    const failed = { event: "$exception", properties: { $exception_list: [{ type: "TypeError", value: "Failed to fetch" }] } };
    expect(before_send(failed)).toBeNull();
  });
});

describe("identity", () => {
  it("identifies each new address with its hash, asks again after a sign-out, and resets on sign-out", async () => {
    const hashes: Record<string, string> = { "alex@example.com": "h-alex", "sam@example.com": "h-sam" };
    let current = "";
    const lookup = vi.spyOn(apiClient, "getAnalyticsIdentity").mockImplementation(async () => ({ hash: hashes[current] }));
    const fake = fakeClient();
    const client = fake as unknown as AnalyticsClient;

    current = "alex@example.com";
    await syncIdentity(client, current);
    await syncIdentity(client, current);
    expect(lookup).toHaveBeenCalledTimes(1);
    expect(fake.set_config).toHaveBeenCalledWith({ identity_distinct_id: "alex@example.com", identity_hash: "h-alex" });
    expect(fake.identify).toHaveBeenCalledTimes(1);
    expect(fake.identify).toHaveBeenCalledWith("alex@example.com", { email: "alex@example.com" });
    expect(fake.startSessionRecording).toHaveBeenCalledTimes(1);

    await syncIdentity(client, null);
    expect(fake.reset).toHaveBeenCalledTimes(1);
    expect(fake.stopSessionRecording).toHaveBeenCalledTimes(1);
    await syncIdentity(client, null);
    expect(fake.reset).toHaveBeenCalledTimes(1);

    current = "sam@example.com";
    await syncIdentity(client, current);
    expect(lookup).toHaveBeenCalledTimes(2);
    expect(fake.identify).toHaveBeenLastCalledWith("sam@example.com", { email: "sam@example.com" });
    expect(fake.set_config).toHaveBeenLastCalledWith({ identity_distinct_id: "sam@example.com", identity_hash: "h-sam" });
  });

  it("identifies without a hash when the service does not give one, and drops a sign-in overtaken by a sign-out", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(apiClient, "getAnalyticsIdentity").mockRejectedValueOnce(new Error("offline"));
    const fake = fakeClient();
    await syncIdentity(fake as unknown as AnalyticsClient, "alex@example.com");
    expect(warn).toHaveBeenCalled();
    expect(fake.set_config).not.toHaveBeenCalled();
    expect(fake.identify).toHaveBeenCalledWith("alex@example.com", { email: "alex@example.com" });

    let answer: (value: { hash: string }) => void = () => {};
    vi.spyOn(apiClient, "getAnalyticsIdentity").mockReturnValueOnce(new Promise((resolve) => (answer = resolve)));
    const slow = syncIdentity(fake as unknown as AnalyticsClient, "sam@example.com");
    await syncIdentity(fake as unknown as AnalyticsClient, null);
    answer({ hash: "h-sam" });
    await slow;
    expect(fake.identify).toHaveBeenCalledTimes(1);
  });
});

describe("opting out, with the real library", () => {
  const sent: string[] = [];
  beforeEach(() => {
    sent.length = 0;
    vi.spyOn(globalThis, "fetch").mockImplementation(async (input) => {
      sent.push(String(input instanceof Request ? input.url : input));
      return new Response("{}", { status: 200, headers: { "Content-Type": "application/json" } });
    });
    Object.defineProperty(navigator, "sendBeacon", { configurable: true, value: (url: string) => sent.push(url) });
    vi.spyOn(XMLHttpRequest.prototype, "open").mockImplementation(function (_method: string, url: string | URL) {
      sent.push(String(url));
    });
    vi.spyOn(XMLHttpRequest.prototype, "send").mockImplementation(() => {});
  });
  const events = () => sent.filter((url) => url.includes(settings.analyticsProxyHost) && /\/(e|i\/v0\/e|batch)\//.test(url));

  it("keeps the choice under our key only and honours it when the next page starts", async () => {
    settings.analyticsProjectKey = "phc_test";
    localStorage.setItem("ph_phc_old_posthog", "{}");
    localStorage.setItem("__ph_opt_in_out_phc_old", "1");
    localStorage.setItem("theme", "dark");
    await startAnalytics();
    const client = await analyticsReady;
    expect(localStorage.getItem("ph_phc_old_posthog")).toBeNull();
    expect(localStorage.getItem("__ph_opt_in_out_phc_old")).toBeNull();
    expect(hasOptedOut(client)).toBe(false);

    setOptedOut(client, true);
    expect(hasOptedOut(client)).toBe(true);
    expect(localStorage.getItem(ANALYTICS_OPT_OUT_KEY)).toBe("0");
    expect(Object.keys(localStorage).sort()).toEqual([ANALYTICS_OPT_OUT_KEY, "theme"]);

    // The next page: a fresh library and client, opted out before anything is sent.
    vi.resetModules();
    const next = await import("./client");
    const { settings: nextSettings } = await import("../settings");
    nextSettings.analyticsProjectKey = "phc_test";
    sent.length = 0;
    await next.startAnalytics();
    const again = await next.analyticsReady;
    expect(next.hasOptedOut(again)).toBe(true);
    again.capture("some_event");
    await new Promise((r) => setTimeout(r, 50));
    expect(events()).toEqual([]);

    next.setOptedOut(again, false);
    expect(localStorage.getItem(ANALYTICS_OPT_OUT_KEY)).toBe("1");
    again.capture("some_event");
    await vi.waitFor(() => expect(events().length).toBeGreaterThan(0), { timeout: 4000 });
    nextSettings.analyticsProjectKey = "";
    next.resetAnalyticsForTests();
  });
});
