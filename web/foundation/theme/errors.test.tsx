import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { isStaleScriptError, reloadForStaleScript, STALE_RELOAD_KEY } from "./staleScript";
import { onUnhandledRejection, onUncaughtError, tolerateMovedNodes } from "./GlobalErrorHandler";
import { ErrorBoundary } from "./ErrorBoundary";
import { SessionExpiredError } from "@/foundation/api/client";

const named = (name: string, message = "x", stack = "") => Object.assign(new Error(message), { name, stack });

describe("stale script errors", () => {
  it.each([
    [named("ChunkLoadError"), true],
    // Turbopack's own wording when a chunk is gone
    [new Error("Failed to load chunk /_next/static/chunks/0abc.js from module 1234"), true],
    [new Error("Loading chunk 42 failed."), true],
    [new TypeError("Failed to fetch dynamically imported module: quenlo://localhost/_next/x.js"), true],
    [new TypeError("error loading dynamically imported module"), true],
    [new TypeError("Importing a module script failed."), true],
    [named("TypeError", "undefined is not an object (evaluating 'e[t].call')", "x@quenlo://localhost/_next/static/chunks/a.js:1:2"), true],
    [named("TypeError", "Cannot read properties of undefined (reading 'call')", "at http://127.0.0.1/_next/static/chunks/b.js:1:9"), true],
    [named("TypeError", "Cannot read properties of undefined (reading 'call')", "at https://cdn.example/lib.js:1:9"), false],
    [new Error("Network request failed"), false],
    ["ChunkLoadError", false],
    [null, false],
  ])("%#: %s -> %s", (value, expected) => {
    expect(isStaleScriptError(value)).toBe(expected);
  });

  function memoryStorage(): Storage {
    const map = new Map<string, string>();
    return {
      getItem: (k) => map.get(k) ?? null,
      setItem: (k, v) => void map.set(k, String(v)),
      removeItem: (k) => void map.delete(k),
      clear: () => map.clear(),
      key: () => null,
      get length() {
        return map.size;
      },
    };
  }

  it("reloads at most once in 10 minutes, and never without session storage", () => {
    const storage = memoryStorage();
    const reload = vi.fn();
    let now = 1_000_000;
    const deps = { now: () => now, storage: () => storage, reload };
    const stale = named("ChunkLoadError");

    expect(reloadForStaleScript(new Error("other"), deps)).toBe(false);
    expect(reloadForStaleScript(stale, deps)).toBe(true);
    expect(storage.getItem(STALE_RELOAD_KEY)).toBe("1000000");
    now += 600_000;
    expect(reloadForStaleScript(stale, deps)).toBe(false);
    now += 1;
    expect(reloadForStaleScript(stale, deps)).toBe(true);
    storage.setItem(STALE_RELOAD_KEY, "garbage");
    expect(reloadForStaleScript(stale, deps)).toBe(true);
    expect(reload).toHaveBeenCalledTimes(3);

    const refusing = memoryStorage();
    refusing.setItem = () => {
      throw new Error("QuotaExceededError");
    };
    expect(reloadForStaleScript(stale, { ...deps, storage: () => refusing })).toBe(false);
    expect(reloadForStaleScript(stale, { ...deps, storage: () => null })).toBe(false);
    expect(reload).toHaveBeenCalledTimes(3);
  });
});

describe("global error handler", () => {
  afterEach(() => sessionStorage.clear());

  it("silences an ended session and logs other rejections", () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    const expired = { reason: new SessionExpiredError(), preventDefault: vi.fn() };
    onUnhandledRejection(expired as unknown as PromiseRejectionEvent);
    expect(log).not.toHaveBeenCalled();
    expect(expired.preventDefault).toHaveBeenCalled();

    const other = { reason: new Error("boom"), preventDefault: vi.fn() };
    onUnhandledRejection(other as unknown as PromiseRejectionEvent);
    expect(log).toHaveBeenCalledWith("Unhandled promise rejection:", other.reason);
    expect(other.preventDefault).not.toHaveBeenCalled();

    const uncaught = { error: new Error("left to the web view"), preventDefault: vi.fn() };
    onUncaughtError(uncaught as unknown as ErrorEvent);
    expect(uncaught.preventDefault).not.toHaveBeenCalled();
  });

  it("tolerates nodes that another tool moved", () => {
    tolerateMovedNodes();
    const a = document.createElement("div");
    const b = document.createElement("div");
    const child = document.createElement("span");
    b.appendChild(child);
    expect(a.removeChild(child)).toBe(child);
    expect(child.parentNode).toBe(b);
    const fresh = document.createElement("i");
    a.insertBefore(fresh, child);
    expect(a.lastChild).toBe(fresh);
  });
});

describe("error boundary", () => {
  function Broken({ error }: { error: Error }): never {
    throw error;
  }

  it.each([
    [new Error("render failed"), "Something went wrong", "Reloading the page usually fixes it. Nothing you tracked is lost."],
    [named("ChunkLoadError"), "Quenlo has been updated", "A newer version came out while this page was open. Reload to carry on."],
  ])("shows the screen for %s", (error, title, text) => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    const reload = vi.fn();
    vi.spyOn(window, "location", "get").mockReturnValue({ ...window.location, reload } as Location);
    render(
      <ErrorBoundary>
        <Broken error={error} />
      </ErrorBoundary>,
    );
    expect(screen.getByText(title)).toBeTruthy();
    expect(screen.getByText(text)).toBeTruthy();
    expect(log).toHaveBeenCalledWith("ErrorBoundary caught an error:", error, expect.anything());
    fireEvent.click(screen.getByText("Reload"));
    expect(reload).toHaveBeenCalled();
  });
});
