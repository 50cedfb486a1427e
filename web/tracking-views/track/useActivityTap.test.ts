import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { TimeEntry } from "@/foundation/api/records";
import { createTapRule, type TapTracking } from "./useActivityTap";

function world(opts: { parallel?: boolean; running?: number[]; fail?: Error } = {}) {
  const calls: string[] = [];
  const errors: string[] = [];
  let running = [...(opts.running ?? [])];
  const entry = (id: number) => ({ activity_id: id }) as TimeEntry;
  const tracking: TapTracking = {
    get runningEntries() {
      return running.map(entry);
    },
    async startTracking(id) {
      calls.push(`start ${id}`);
      if (opts.fail) throw opts.fail;
      running.push(id);
    },
    async stopTracking(id) {
      calls.push(`stop ${id}`);
      running = running.filter((r) => r !== id);
    },
    async switchTracking(id, from) {
      calls.push(`switch ${id}${from === undefined ? "" : ` from ${from}`}`);
      running = [id];
    },
  };
  const rule = createTapRule({
    now: () => Date.now(),
    tracking: () => tracking,
    parallel: () => opts.parallel ?? false,
    onError: (m) => void errors.push(m),
  });
  return { rule, calls, errors, running: () => running };
}

beforeEach(() => vi.useFakeTimers({ now: 1_000_000 }));
afterEach(() => vi.useRealTimers());

async function tapsAt(rule: { tap(id: number): Promise<void> }, taps: Array<[number, number]>) {
  let at = 0;
  for (const [ms, id] of taps) {
    vi.advanceTimersByTime(ms - at);
    at = ms;
    await rule.tap(id);
  }
}

describe("the tap rule", () => {
  it.each([
    ["0/300/600 ms on one tile: start, ignored, stop", [[0, 1], [300, 1], [600, 1]], ["start 1", "stop 1"]],
    ["399 ms apart: one action", [[0, 1], [399, 1]], ["start 1"]],
    ["400 ms apart: start, then stop", [[0, 1], [400, 1]], ["start 1", "stop 1"]],
    ["an ignored tap does not move the remembered time", [[0, 1], [300, 1], [450, 1]], ["start 1", "stop 1"]],
    ["a second activity 100 ms later is not ignored: it switches", [[0, 1], [100, 2]], ["start 1", "switch 2"]],
  ] as const)("%s", async (_n, taps, expected) => {
    const w = world();
    await tapsAt(w.rule, taps as unknown as Array<[number, number]>);
    expect(w.calls).toEqual(expected);
  });

  it("with parallel tracking a tap starts beside the running one, and a tap on it stops only it", async () => {
    const w = world({ parallel: true, running: [1] });
    await tapsAt(w.rule, [[0, 2], [500, 1]]);
    expect(w.calls).toEqual(["start 2", "stop 1"]);
    expect(w.running()).toEqual([2]);
  });

  it("a refused change shows the engine's message, or the fallback text", async () => {
    const w = world({ fail: new Error("Parallel limit reached") });
    await w.rule.tap(1);
    const v = world({ fail: new Error("") });
    await v.rule.tap(1);
    expect([...w.errors, ...v.errors]).toEqual(["Parallel limit reached", "Failed to update tracking"]);
  });
});
