import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { apiClient } from "@/foundation/api/client";
import type { TimeEntry } from "@/foundation/api/records";
import { dataStore } from "@/foundation/store/dataStore";
import type { ChannelSubscriber } from "@/tracking";
import { at, entry } from "../testEntries";
import { useDayData } from "./useDayData";

const channel: { subscriber: ChannelSubscriber | null } = { subscriber: null };
vi.mock("@/tracking", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/tracking")>()),
  useTimeTracking: () => ({
    subscribeToChannel(s: ChannelSubscriber) {
      channel.subscriber = s;
      return () => (channel.subscriber = null);
    },
  }),
}));

const KEY = "2024-01-10";
const e1 = entry(at("09:00"), at("10:00"), { id: 1 });
const e2 = entry(at("11:00"), at("12:00"), { id: 2 });
const e3 = entry(at("13:00"), at("14:00"), { id: 3 });

/** Answers of the day's requests, in the order they were sent; other days answer empty at once. */
function dayRequests() {
  const pending: { resolve(list: TimeEntry[]): void }[] = [];
  vi.spyOn(apiClient, "getTimeEntriesByDate").mockImplementation((date) =>
    date === KEY ? new Promise<TimeEntry[]>((resolve) => pending.push({ resolve })) : Promise.resolve([]),
  );
  return pending;
}

const settle = () => act(async () => {
  for (let i = 0; i < 5; i++) await Promise.resolve();
});
const ids = (list: TimeEntry[]) => list.map((e) => e.id);

beforeEach(() => {
  localStorage.setItem("access_token", "token");
  dataStore.clearCache();
});
afterEach(() => {
  dataStore.clearCache();
  localStorage.clear();
});

describe("the selected day's list", () => {
  it("a list asked for before a day-changing message is dropped and fetched again at once; the deleted entry stays gone", async () => {
    const requests = dayRequests();
    const { result } = renderHook(() => useDayData(KEY, true));
    expect(requests).toHaveLength(1);
    expect(result.current.loading).toBe(true);

    // another device deletes entry 3 while the first answer is on its way; the engine then
    // invalidates the days, which detaches that request
    act(() => {
      channel.subscriber!.onMessage!({ type: "entry_deleted", entry_id: 3 });
      dataStore.invalidateDateCache();
    });
    await settle();

    requests[0].resolve([e3, e2, e1]); // the old answer, still with entry 3
    await settle();
    expect(requests).toHaveLength(2); // dropped, and asked again with force
    expect(ids(result.current.list)).not.toContain(3);
    // the detached request did not fill the cache either
    expect(dataStore.getState().timeEntriesByDate[KEY]).toBeUndefined();

    requests[1].resolve([e2, e1]);
    await settle();
    expect(ids(result.current.list)).toEqual([2, 1]);
    expect(result.current.listKey).toBe(KEY);
    expect(result.current.loading).toBe(false);
  });

  it("patches the shown day in place; kinds that leave days alone do not make lists stale", async () => {
    const requests = dayRequests();
    const { result } = renderHook(() => useDayData(KEY, true));
    requests[0].resolve([e2, e1]);
    await settle();
    expect(ids(result.current.list)).toEqual([2, 1]);

    act(() => channel.subscriber!.onMessage!({ type: "tracking_stopped", entry: e3 }));
    expect(ids(result.current.list)).toEqual([3, 2, 1]);
    act(() => channel.subscriber!.onMessage!({ type: "entry_created", entry: entry(at("15:00"), at("16:00"), { id: 9 }) }));
    expect(ids(result.current.list)).toEqual([3, 2, 1]);

    // a reconnection fetches the day with force; its answer (sent after the last message) is shown
    await act(async () => channel.subscriber!.onConnect!());
    expect(requests).toHaveLength(2);
    requests[1].resolve([e3, e1]);
    await settle();
    expect(ids(result.current.list)).toEqual([3, 1]);
  });
});
