import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// Each test is a page load: fresh modules under fake timers, with fetch standing in for the network.
let fetchMock: ReturnType<typeof vi.fn>;
beforeEach(() => {
  vi.useFakeTimers();
  vi.resetModules();
  localStorage.clear();
  fetchMock = vi.fn(() => Promise.reject(new TypeError("Failed to fetch")));
  vi.stubGlobal("fetch", fetchMock);
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const load = () => import("./connectivity");

describe("connectivity state", () => {
  it("does not show offline for one failed request followed by an answer within the grace time", async () => {
    const c = await load();
    c.setApiReachable(false);
    expect(c.isOnline()).toBe(false);
    await vi.advanceTimersByTimeAsync(2000);
    c.setApiReachable(true);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(c.isDisplayedOnline()).toBe(true);
    expect(fetchMock).toHaveBeenCalledTimes(1); // the one probe that went out at 1 s
  });

  it("shows offline after 2500 ms and probes at 1 s, then every 20 s, until any answer", async () => {
    const c = await load();
    c.setApiReachable(false);
    await vi.advanceTimersByTimeAsync(999);
    expect(fetchMock).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe("http://127.0.0.1:8000/api/");
    expect(init).toMatchObject({ cache: "no-store" });
    expect(init.headers).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1500);
    expect(c.isDisplayedOnline()).toBe(false);
    await vi.advanceTimersByTimeAsync(19_999 - 1500);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(fetchMock).toHaveBeenCalledTimes(2);
    // an answer with an error status still means the service is there
    fetchMock.mockResolvedValueOnce(new Response("", { status: 503 }));
    await vi.advanceTimersByTimeAsync(20_000);
    expect(fetchMock).toHaveBeenCalledTimes(3);
    expect(c.isOnline()).toBe(true);
    expect(c.isDisplayedOnline()).toBe(true);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(fetchMock).toHaveBeenCalledTimes(3);
  });

  it("gives up a probe after 5 s", async () => {
    fetchMock.mockImplementation(
      (_url: string, init: RequestInit) =>
        new Promise((_resolve, reject) => init.signal?.addEventListener("abort", () => reject(new DOMException("", "AbortError")))),
    );
    const c = await load();
    c.setApiReachable(false);
    await vi.advanceTimersByTimeAsync(1000 + 5000);
    expect(c.isOnline()).toBe(false);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(fetchMock).toHaveBeenCalledTimes(2);
  });

  it("shows offline at once when forced, without probing, and recomputes when released", async () => {
    const c = await load();
    c.setForceOffline(true);
    expect(localStorage.getItem("qn_dev_force_offline")).toBe("true");
    expect(c.isDisplayedOnline()).toBe(false);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(fetchMock).not.toHaveBeenCalled();
    c.setForceOffline(false);
    expect(localStorage.getItem("qn_dev_force_offline")).toBeNull();
    expect(c.isDisplayedOnline()).toBe(true);
  });

  it("reads the forced switch at page load", async () => {
    localStorage.setItem("qn_dev_force_offline", "true");
    const c = await load();
    expect(c.isForceOffline()).toBe(true);
    expect(c.isOnline()).toBe(false);
    expect(c.isDisplayedOnline()).toBe(false);
  });

  it("shows a window that loads offline as offline only after 5000 ms", async () => {
    vi.spyOn(navigator, "onLine", "get").mockReturnValue(false);
    const c = await load();
    expect(c.isOnline()).toBe(false);
    await vi.advanceTimersByTimeAsync(4999);
    expect(c.isDisplayedOnline()).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(c.isDisplayedOnline()).toBe(false);
  });

  // The realtime channel opening again counts as an answer too (the tracking engine reports it).
  it.each([
    { name: "the web view says offline at load", start: () => vi.spyOn(navigator, "onLine", "get").mockReturnValue(false) },
    { name: "a request failed and offline shows", start: () => undefined, fail: true },
  ])("any answer counts as reachable at once when $name, before the next probe", async ({ start, fail }) => {
    start();
    const c = await load();
    if (fail) c.setApiReachable(false);
    await vi.advanceTimersByTimeAsync(6000);
    expect(c.isDisplayedOnline()).toBe(false);
    const probes = fetchMock.mock.calls.length;
    c.setApiReachable(true);
    expect(c.isOnline()).toBe(true);
    expect(c.isDisplayedOnline()).toBe(true);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(fetchMock).toHaveBeenCalledTimes(probes);
  });

  it("follows the web view's online and offline events", async () => {
    const c = await load();
    window.dispatchEvent(new Event("offline"));
    expect(c.isOnline()).toBe(false);
    c.setApiReachable(false);
    window.dispatchEvent(new Event("online"));
    expect(c.isOnline()).toBe(true);
  });
});

describe("offline notices", () => {
  it("names the feature and offers the way back to tracking", async () => {
    const { OfflineNotice } = await load();
    render(<OfflineNotice feature="Statistics" />);
    expect(screen.getByRole("heading").textContent).toBe("Statistics isn’t available offline");
    expect(screen.getByText(/This needs a connection to your account\./).textContent).toBe(
      "This needs a connection to your account. It’ll be back as soon as you’re online again — your time tracking keeps working in the meantime.",
    );
    expect(screen.getByRole("link", { name: "Go to tracking" }).getAttribute("href")).toBe("/track");
  });

  it("leaves out the button on request and uses the default feature", async () => {
    const { OfflineNotice } = await load();
    render(<OfflineNotice showTrackCta={false} description="Custom." />);
    expect(screen.getByRole("heading").textContent).toBe("This section isn’t available offline");
    expect(screen.getByText("Custom.")).toBeTruthy();
    expect(screen.queryByRole("link")).toBeNull();
  });

  it("wraps a control in a focusable holder only while displayed offline", async () => {
    const c = await load();
    const { container } = render(
      <c.OfflineGate>
        <button disabled>Export</button>
      </c.OfflineGate>,
    );
    expect(container.querySelector("[data-offline-gate]")).toBeNull();
    act(() => c.setForceOffline(true));
    const holder = container.querySelector("[data-offline-gate]");
    expect(holder?.getAttribute("tabindex")).toBe("0");
    expect(holder?.textContent).toBe("Export");
    act(() => c.setForceOffline(false));
  });
});
