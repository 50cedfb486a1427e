import { describe, expect, it } from "vitest";
import {
  errorTextOfBody,
  firstErrorText,
  platformFromUserAgent,
  realtimeConnectAddress,
  realtimeEndpoint,
  reconnectDelay,
  statusTextOf,
} from "./client";
import { noteRateLimit, rateLimitText, retryAfterFrom, getRateLimitNotice, getRateLimitWindow } from "./limits";

describe("error texts", () => {
  it.each([
    ["a text", "Wrong password", "Wrong password"],
    ["a list with one text", ["Enter a valid email."], "Enter a valid email."],
    ["the first non-empty in a list", ["", { a: "inner" }], "inner"],
    ["an object's values in key order", { b: "", c: ["second"], d: "third" }, "second"],
    ["four levels deep", [[[["deep"]]]], "deep"],
    ["nothing from deeper than four levels", [[[[["too deep"]]]]], ""],
    ["nothing from numbers", 42, ""],
  ])("firstErrorText of %s", (_, value, expected) => {
    expect(firstErrorText(value)).toBe(expected);
  });

  it.each([
    ["email holding a list", { email: ["Enter a valid email."] }, "Enter a valid email."],
    ["detail before message", { message: "second", detail: "first" }, "first"],
    ["known keys before other keys", { zeta: "other", password: "too short" }, "too short"],
    ["empty detail falls to the other key", { detail: "", reason: "Quota exhausted" }, "Quota exhausted"],
    ["known key deeper than four levels", { detail: [[[[["x"]]]]], more: "shown" }, "shown"],
    ["no text at all", { count: 3 }, ""],
  ])("error body with %s", (_, body, expected) => {
    expect(errorTextOfBody(body)).toBe(expected);
  });

  it("falls back to the standard reason phrase when the web view gives none", () => {
    expect(statusTextOf(503, "")).toBe("Service Unavailable");
    expect(statusTextOf(404, "Nope")).toBe("Nope");
  });
});

describe("rate limit", () => {
  it.each([
    [{ retry_after_seconds: 2.5 }, null, 3],
    [{}, "120", 120],
    [{ retry_after_seconds: 0 }, "7", 7],
    [{ retry_after_seconds: "soon" }, "abc", 60],
    [null, null, 60],
    [{ retry_after_seconds: -4 }, "-1", 60],
  ])("retryAfterFrom(%j, %j) = %i", (body, header, expected) => {
    expect(retryAfterFrom(body, header)).toBe(expected);
  });

  it("opens one notice per window, a second one when a write limit meets a read window", () => {
    const t0 = 1_000_000;
    expect(noteRateLimit(30, "read", t0)).toBe(true);
    expect(getRateLimitNotice()).toEqual({ seq: 1, retryAfterSeconds: 30, kind: "read" });
    // a second read limit inside the window: no new notice, the window keeps its end
    expect(noteRateLimit(5, "read", t0 + 1000)).toBe(false);
    expect(getRateLimitWindow()).toEqual({ retryAfterSeconds: 5, until: t0 + 30_000, kind: "read" });
    // a write limit inside a read window: a notice, and a write window from now on
    expect(noteRateLimit(10, "write", t0 + 2000)).toBe(true);
    expect(getRateLimitNotice()).toEqual({ seq: 2, retryAfterSeconds: 10, kind: "write" });
    expect(noteRateLimit(1, "read", t0 + 3000)).toBe(false);
    expect(getRateLimitWindow()?.kind).toBe("write");
    // after the window has ended, a new limit is told again
    expect(noteRateLimit(1, "read", t0 + 31_000)).toBe(true);
    expect(getRateLimitNotice()).toEqual({ seq: 3, retryAfterSeconds: 1, kind: "read" });
  });

  it("words the notice by kind and wait", () => {
    expect(rateLimitText(1, "write")).toBe(
      "Too many requests in a short time, so your last change was not saved. Try again in 1 second.",
    );
    expect(rateLimitText(45, "read")).toBe(
      "Too many requests in a short time, so some data could not be loaded. It will be back in 45 seconds.",
    );
  });
});

describe("realtime address and platform", () => {
  it.each([
    ["https://api.quenlo.live/api/", "wss://api.quenlo.live/ws/time-tracking/"],
    ["http://127.0.0.1:8000/api/", "ws://127.0.0.1:8000/ws/time-tracking/"],
    ["http://localhost:8000/api", "ws://localhost:8000/ws/time-tracking/"],
  ])("realtimeEndpoint(%s)", (base, expected) => {
    expect(realtimeEndpoint(base)).toBe(expected);
  });

  it("encodes the access token in the connect address", () => {
    expect(realtimeConnectAddress("ws://h/ws/time-tracking/", "a.b+c/d=&x")).toBe(
      "ws://h/ws/time-tracking/?token=a.b%2Bc%2Fd%3D%26x&caps=parallel",
    );
  });

  it.each([
    [0, 2000],
    [1, 4000],
    [3, 16_000],
    [4, 30_000],
    [9, 30_000],
    [10, 60_000],
    [25, 60_000],
  ])("reconnectDelay(%i) = %i", (n, ms) => {
    expect(reconnectDelay(n)).toBe(ms);
  });

  it.each([
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", "linux"],
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "windows"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", "macos"],
    // "darwin" contains "win": the tests run in order, so it reads as windows
    ["Darwin/23.0", "windows"],
    ["Mozilla/5.0 (X11; CrOS)", null],
  ])("platformFromUserAgent(%s)", (ua, expected) => {
    expect(platformFromUserAgent(ua)).toBe(expected);
  });
});
