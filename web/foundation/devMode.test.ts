import { afterEach, describe, expect, it } from "vitest";
import {
  apiBaseOverride,
  apiBasePresets,
  apiBaseReasons,
  checkApiBase,
  onApiBaseChange,
  createUnlockCounter,
  isDeveloperCode,
  isDeveloperMode,
  setApiBaseOverride,
  setDeveloperMode,
  storedApiBaseOverride,
} from "./devMode";

afterEach(() => localStorage.clear());

describe("developer mode", () => {
  it("opens the code dialog on the seventh click only while each follows within 1500 ms", () => {
    const slow = createUnlockCounter();
    let t = 0;
    const six = Array.from({ length: 6 }, () => slow.click((t += 200)));
    expect(six.every((opened) => !opened)).toBe(true);
    expect(slow.click((t += 2000))).toBe(false); // the pause starts the count again

    const steady = createUnlockCounter();
    const clicks = Array.from({ length: 7 }, (_, i) => steady.click(i * 1400));
    expect(clicks).toEqual([false, false, false, false, false, false, true]);
    expect(steady.click(7 * 1400)).toBe(false); // the count starts again after opening
  });

  it("ignores clicks while the mode is on", () => {
    setDeveloperMode(true);
    const counter = createUnlockCounter();
    expect(Array.from({ length: 7 }, (_, i) => counter.click(i * 10)).some(Boolean)).toBe(false);
  });

  it("compares the code from the build settings as text", () => {
    expect(isDeveloperCode("2468")).toBe(true);
    expect(isDeveloperCode("2468 ")).toBe(false);
    expect(isDeveloperCode("")).toBe(false);
  });

  it("uses the override only while on, forgets it when turned off, and removes a blank one", () => {
    setApiBaseOverride("  https://10.0.0.2:8000/api/ ");
    expect(storedApiBaseOverride()).toBe("https://10.0.0.2:8000/api/");
    expect(apiBaseOverride()).toBeNull();
    setDeveloperMode(true);
    expect(isDeveloperMode()).toBe(true);
    expect(apiBaseOverride()).toBe("https://10.0.0.2:8000/api/");
    setApiBaseOverride("   ");
    expect(localStorage.getItem("qn_dev_api_url")).toBeNull();
    expect(apiBaseOverride()).toBeNull();
    setApiBaseOverride("http://127.0.0.1:9000/api/");
    setDeveloperMode(false);
    expect(localStorage.getItem("qn_dev_mode")).toBeNull();
    expect(localStorage.getItem("qn_dev_api_url")).toBeNull();
  });
});

describe("developer API base", () => {
  it.each([
    ["https://api.example.org/api/", null],
    ["  https://10.0.0.2:8000/api/ ", null],
    ["http://127.0.0.1:8000/api/", null],
    ["http://127.9.9.9:8000/api/", null],
    ["http://localhost:8000/api/", null],
    ["http://[::1]:8000/api/", null],
    ["https://example.org/v2/api/", null],
    ["http://192.168.1.20:8000/api/", apiBaseReasons.insecure],
    ["http://example.org/api/", apiBaseReasons.insecure],
    ["http://127.0.0.1.example.org/api/", apiBaseReasons.insecure],
    ["https://example.org/api", apiBaseReasons.path],
    ["https://example.org/", apiBaseReasons.path],
    ["https://example.org/api/?x=1", apiBaseReasons.extra],
    ["https://example.org/api/#top", apiBaseReasons.extra],
    ["https://user:pw@example.org/api/", apiBaseReasons.extra],
    ["ftp://example.org/api/", apiBaseReasons.scheme],
    ["javascript:alert(1)//api/", apiBaseReasons.scheme],
    ["example.org/api/", apiBaseReasons.unreadable],
    ["not a url", apiBaseReasons.unreadable],
  ])("%j: %s", (text, reason) => {
    const check = checkApiBase(text);
    expect(check.ok ? null : check.reason).toBe(reason);
  });

  it("refuses to store an invalid base and ignores one stored behind its back", () => {
    setDeveloperMode(true);
    expect(setApiBaseOverride("http://192.168.1.20:8000/api/").ok).toBe(false);
    expect(localStorage.getItem("qn_dev_api_url")).toBeNull();
    localStorage.setItem("qn_dev_api_url", "http://evil.example/api/");
    expect(apiBaseOverride()).toBeNull();
  });

  it("clears the session keys when the effective base moves, and only then", () => {
    const sessionKeys = ["access_token", "refresh_token", "user_data", "social_account"];
    const signIn = () => sessionKeys.forEach((k) => localStorage.setItem(k, "x"));
    const heard: number[] = [];
    const stop = onApiBaseChange(() => heard.push(1));
    const kept = () => sessionKeys.every((k) => localStorage.getItem(k) === "x");

    signIn();
    setDeveloperMode(true);
    setApiBaseOverride(apiBasePresets.production);
    expect(kept()).toBe(true);
    setApiBaseOverride("https://staging.example.org/api/");
    expect(sessionKeys.map((k) => localStorage.getItem(k))).toEqual([null, null, null, null]);
    expect(heard).toHaveLength(1);

    signIn();
    setApiBaseOverride("https://staging.example.org/api/");
    expect(kept()).toBe(true);
    setDeveloperMode(false);
    expect(sessionKeys.map((k) => localStorage.getItem(k))).toEqual([null, null, null, null]);
    expect(heard).toHaveLength(2);
    stop();
  });
});
