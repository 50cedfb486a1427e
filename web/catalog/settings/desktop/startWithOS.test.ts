import { beforeEach, describe, expect, it } from "vitest";
import { startWithOSIntentKey } from "@/tracking/desktop";
import { flipStartWithOS, type AutostartPorts } from "./startWithOS";

type Step = "ok" | "fail";

/** Ports whose change and readings succeed or fail in turn; the readings answer `readings` in order. */
function ports(change: Step, readings: (boolean | "fail")[]): AutostartPorts {
  const next = () => {
    const r = readings.shift();
    return r === "fail" || r === undefined ? Promise.reject("unavailable") : Promise.resolve(r);
  };
  const act = () => (change === "ok" ? Promise.resolve(null) : Promise.reject("refused"));
  return { enable: act, disable: act, isEnabled: next };
}

beforeEach(() => localStorage.clear());

describe("the start-with-the-session switch", () => {
  it.each([
    // wished, before, change, readings -> shown in order, stored wish
    [true, false, "ok", [true], [true, true], "true"],
    [true, false, "ok", [false], [true, false], "false"],
    [false, true, "ok", [false], [false, false], "false"],
    [true, false, "fail", [false], [true, false], null],
    [true, false, "fail", [true], [true, true], null],
    [true, false, "ok", ["fail", true], [true, true], null],
    [true, false, "fail", ["fail"], [true, false], null],
    [false, true, "ok", ["fail", "fail"], [false, true], null],
  ] as const)("wish %s from %s, change %s, readings %j: shows %j, stores %j", async (next, before, change, readings, shown, stored) => {
    const seen: boolean[] = [];
    const last = await flipStartWithOS(next, before, (v) => seen.push(v), ports(change, [...readings]));
    expect(seen).toEqual(shown);
    expect(last).toBe(shown.at(-1));
    expect(localStorage.getItem(startWithOSIntentKey)).toBe(stored);
  });
});
