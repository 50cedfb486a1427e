import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "@/foundation/api/client";
import { createTileSaveQueue } from "./tileSaveQueue";

beforeEach(() => vi.useFakeTimers({ now: 0 }));
afterEach(() => vi.useRealTimers());

const failing = (status: number) => new ApiError("refused", status);

describe("the save queue of automatic placements", () => {
  it("retries a 503 after 2, 4, 8, 16 s, then every 30 s, and stops once saved", async () => {
    const at: number[] = [];
    let failures = 6;
    const queue = createTileSaveQueue(async () => {
      at.push(Date.now());
      if (failures-- > 0) throw failing(503);
    });
    await queue.save([{ activityId: 1, col: 0, row: 0 }]);
    await vi.advanceTimersByTimeAsync(200_000);
    expect(at).toEqual([0, 2000, 6000, 14000, 30000, 60000, 90000]);
  });

  it.each([
    ["400", failing(400), 1],
    ["an expired session", Object.assign(new Error("expired"), { name: "SessionExpiredError" }), 1],
    ["no answer", new TypeError("Failed to fetch"), 2],
    ["429", failing(429), 2],
  ])("after %s it tries %s time(s) in 3 s", async (_n, error, tries) => {
    let calls = 0;
    const queue = createTileSaveQueue(async () => {
      calls++;
      throw error;
    });
    await queue.save([{ activityId: 1, col: 0, row: 0 }]);
    await vi.advanceTimersByTimeAsync(3000);
    queue.dispose();
    expect(calls).toBe(tries);
  });

  it("a retry saves everything queued, each activity once", async () => {
    const saved: number[][] = [];
    let fail = true;
    const queue = createTileSaveQueue(async (p) => {
      saved.push(p.map((x) => x.activityId));
      if (fail) throw failing(502);
    });
    await queue.save([{ activityId: 1, col: 0, row: 0 }]);
    await queue.save([{ activityId: 1, col: 1, row: 0 }, { activityId: 2, col: 2, row: 0 }]);
    fail = false;
    await vi.advanceTimersByTimeAsync(2000);
    expect(saved).toEqual([[1], [1, 2], [1, 2]]);
  });
});
