import { afterEach, describe, expect, it } from "vitest";
import {
  apiBaseOverride,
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
    setApiBaseOverride("  http://10.0.0.2:8000/api/ ");
    expect(storedApiBaseOverride()).toBe("http://10.0.0.2:8000/api/");
    expect(apiBaseOverride()).toBeNull();
    setDeveloperMode(true);
    expect(isDeveloperMode()).toBe(true);
    expect(apiBaseOverride()).toBe("http://10.0.0.2:8000/api/");
    setApiBaseOverride("   ");
    expect(localStorage.getItem("qn_dev_api_url")).toBeNull();
    expect(apiBaseOverride()).toBeNull();
    setApiBaseOverride("http://x/api/");
    setDeveloperMode(false);
    expect(localStorage.getItem("qn_dev_mode")).toBeNull();
    expect(localStorage.getItem("qn_dev_api_url")).toBeNull();
  });
});
