import { describe, expect, it, vi } from "vitest";
import { createSuggestions, orderSuggestions } from "./suggestions";

const acts = (...ids: number[]) => ids.map((id) => ({ id, name: `n${String.fromCharCode(100 - id)}` }));

describe("orderSuggestions", () => {
  it("ranks next then around, skipping the current activity and repeats", () => {
    const out = orderSuggestions(acts(1, 2, 3, 4, 5, 6), { next: [3, 4], around: [4, 5, 6], recent: [] }, 5);
    expect(out.suggested.map((a) => a.id)).toEqual([3, 4, 6]);
  });

  it("suggests at most five; the others fall to recent or, by name, to the rest", () => {
    const out = orderSuggestions(acts(1, 2, 3, 4, 5, 6, 7, 8, 9), { next: [1, 2, 3, 4], around: [5, 6, 7, 42], recent: [7, 2, 8] }, null);
    expect(out.suggested.map((a) => a.id)).toEqual([1, 2, 3, 4, 5]);
    expect(out.recent.map((a) => a.id)).toEqual([7, 8]);
    expect(out.rest.map((a) => a.id)).toEqual([9, 6]);
  });

  it("compares names at base strength", () => {
    const out = orderSuggestions([{ id: 1, name: "b" }, { id: 2, name: "Á" }, { id: 3, name: "a" }], {}, null);
    expect(out.rest.map((a) => a.name)).toEqual(["Á", "a", "b"]);
  });
});

describe("suggestion caches", () => {
  it("shares one request, keeps it 5 s, and does not cache a failure", async () => {
    let clock = 0;
    const api = {
      getRecentActivityIds: vi.fn(async () => [1]),
      getAroundNowActivityIds: vi.fn(async () => [2]),
      getNextActivityIds: vi.fn(async (after: number) => [after + 1]),
    };
    const s = createSuggestions(api, () => clock);
    await Promise.all([s.loadRecent(), s.loadRecent()]);
    clock = 4000;
    await s.loadRecent();
    expect(api.getRecentActivityIds).toHaveBeenCalledTimes(1);
    clock = 6000;
    await s.loadRecent();
    expect(api.getRecentActivityIds).toHaveBeenCalledTimes(2);

    vi.spyOn(console, "warn").mockImplementation(() => {});
    api.getNextActivityIds.mockRejectedValueOnce(new Error("down"));
    await expect(s.loadNextAfter(4)).rejects.toThrow("down");
    expect(console.warn).toHaveBeenCalledWith("Activity suggestions: next-after-4 failed");
    expect(s.cachedNextAfter(4)).toBeNull();
    expect(await s.loadNextAfter(4)).toEqual([5]);
    expect(s.cachedNextAfter(4)).toEqual([5]);
    expect(s.cachedNextAfter(null)).toEqual([]);
  });
});
