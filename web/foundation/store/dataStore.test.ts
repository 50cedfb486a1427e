import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError, SessionExpiredError, apiClient } from "../api/client";
import type { Activity, Area, TimeEntry } from "../api/records";
import { setApiReachable } from "../connectivity";
import { offlineDb } from "../offline/offlineDb";
import { DataStore, statisticsKey } from "./dataStore";

function activity(id: number, name: string, parent_id: number | null = null): Activity {
  return {
    id,
    name,
    icon: null,
    icon_color: null,
    use_own_color: false,
    parent_id,
    order: id,
    trackable: true,
    assignments: [],
    goal: null,
  };
}

function entry(id: number, start: Date, end: Date | null): TimeEntry {
  return {
    id,
    activity_id: 1,
    activity_name: "A",
    activity_icon: null,
    activity_icon_color: null,
    start_time: start.toISOString(),
    end_time: end ? end.toISOString() : null,
    duration: null,
    is_active: end === null,
    tags: [],
    tags_kept_with_activity: false,
    note: "",
    note_kept_with_activity: false,
  };
}

function signIn(userId = 12) {
  localStorage.setItem("access_token", "token");
  localStorage.setItem("user_data", JSON.stringify({ id: userId, email: "u@x.y" }));
}

let store: DataStore;
beforeEach(async () => {
  localStorage.clear();
  signIn();
  setApiReachable(true);
  await offlineDb.clearMeta();
  store = new DataStore();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("freshness", () => {
  it("asks the service again only after 5 minutes, or when forced", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(2025, 4, 10, 9, 0, 0));
    const list = vi.spyOn(apiClient, "listActivities").mockResolvedValue([activity(1, "Work")]);
    await store.fetchActivities();
    await store.fetchActivities();
    expect(list).toHaveBeenCalledTimes(1);
    vi.setSystemTime(new Date(2025, 4, 10, 9, 4, 59));
    await store.fetchActivities();
    expect(list).toHaveBeenCalledTimes(1);
    vi.setSystemTime(new Date(2025, 4, 10, 9, 5, 1));
    await store.fetchActivities();
    expect(list).toHaveBeenCalledTimes(2);
    await store.fetchActivities(true);
    expect(list).toHaveBeenCalledTimes(3);
    expect(store.getState().lastSyncAt).toBe(Date.now());
  });

  it("sends nothing without a stored token", async () => {
    localStorage.removeItem("access_token");
    const list = vi.spyOn(apiClient, "listAreas");
    expect(await store.fetchAreas()).toEqual([]);
    expect(await store.fetchStatistics({ group: "activity", periodType: "day", date: "2025-05-10" })).toBeNull();
    expect(list).not.toHaveBeenCalled();
  });

  it("gives empty results when the session has expired", async () => {
    vi.spyOn(apiClient, "listActivities").mockRejectedValue(new SessionExpiredError());
    vi.spyOn(apiClient, "getTimeEntriesByDate").mockRejectedValue(new SessionExpiredError());
    expect(await store.fetchActivities()).toEqual([]);
    expect(await store.fetchTimeEntriesByDate("2025-05-10")).toEqual([]);
    expect(store.getState().isLoadingActivities).toBe(false);
  });
});

describe("day entries", () => {
  it("sends one request for two reads of the same day at once", async () => {
    let answer!: (e: TimeEntry[]) => void;
    const day = vi.spyOn(apiClient, "getTimeEntriesByDate").mockReturnValue(new Promise((r) => (answer = r)));
    const a = store.fetchTimeEntriesByDate("2025-05-10");
    const b = store.fetchTimeEntriesByDate("2025-05-10");
    answer([entry(1, new Date(2025, 4, 10, 9), new Date(2025, 4, 10, 10))]);
    const [first, second] = await Promise.all([a, b]);
    expect(day).toHaveBeenCalledTimes(1);
    expect(second).toBe(first);
    await store.fetchTimeEntriesByDate("2025-05-10");
    expect(day).toHaveBeenCalledTimes(1);
  });

  it("a request pending when the day is invalidated is detached: the next read asks again, the old answer is not cached", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(2025, 4, 10, 9, 0, 0));
    const answers: ((e: TimeEntry[]) => void)[] = [];
    const day = vi
      .spyOn(apiClient, "getTimeEntriesByDate")
      .mockImplementation(() => new Promise<TimeEntry[]>((r) => answers.push(r)));
    const before = store.fetchTimeEntriesStamped("2025-05-10");
    vi.setSystemTime(new Date(2025, 4, 10, 9, 0, 1));
    store.invalidateDateCache(); // a realtime message arrived meanwhile
    vi.setSystemTime(new Date(2025, 4, 10, 9, 0, 2));
    const after = store.fetchTimeEntriesStamped("2025-05-10");
    expect(day).toHaveBeenCalledTimes(2);

    const fresh = [entry(2, new Date(2025, 4, 10, 8), new Date(2025, 4, 10, 9))];
    answers[1](fresh);
    expect(await after).toEqual({ entries: fresh, requestedAt: new Date(2025, 4, 10, 9, 0, 2).getTime() });
    answers[0]([entry(1, new Date(2025, 4, 10, 7), new Date(2025, 4, 10, 8)), ...fresh]);
    // the old answer still reaches its caller, stamped with its own (earlier) request time …
    expect((await before).requestedAt).toBe(new Date(2025, 4, 10, 9, 0, 0).getTime());
    // … but does not overwrite the newer list
    expect(store.getState().timeEntriesByDate["2025-05-10"]).toBe(fresh);
    expect(store.getState().isLoadingTimeEntries["2025-05-10"]).toBe(false);
  });

  it("moves an entry that crossed midnight into the next cached day", async () => {
    const moved = entry(7, new Date(2025, 4, 10, 23, 30), new Date(2025, 4, 11, 0, 10));
    const other = entry(8, new Date(2025, 4, 10, 8), new Date(2025, 4, 10, 9));
    vi.spyOn(apiClient, "getTimeEntriesByDate").mockImplementation(async (date) =>
      date === "2025-05-10" ? [entry(7, new Date(2025, 4, 10, 23, 30), new Date(2025, 4, 10, 23, 50)), other] : [],
    );
    await store.fetchTimeEntriesByDate("2025-05-10");
    await store.fetchTimeEntriesByDate("2025-05-11");
    await store.fetchTimeEntriesByDate("2025-05-12");
    const untouched = store.getState().timeEntriesByDate["2025-05-12"];

    const shifted = { ...moved, start_time: new Date(2025, 4, 11, 0, 10).toISOString(), end_time: new Date(2025, 4, 11, 0, 40).toISOString() };
    store.adoptMovedEntries([shifted]);
    const days = store.getState().timeEntriesByDate;
    expect(days["2025-05-10"].map((e) => e.id)).toEqual([8]);
    expect(days["2025-05-11"].map((e) => e.id)).toEqual([7]);
    expect(days["2025-05-12"]).toBe(untouched);
  });
});

describe("optimistic edits", () => {
  it("shows an activity edit at once and restores the old record when refused", async () => {
    vi.spyOn(apiClient, "listActivities").mockResolvedValue([activity(1, "Work"), activity(2, "Play")]);
    vi.spyOn(apiClient, "listAreas").mockResolvedValue([{ id: 3, name: "Job", color: "#f00" }]);
    await store.fetchActivities();
    await store.fetchAreas();
    let refuse!: (e: unknown) => void;
    vi.spyOn(apiClient, "updateActivity").mockReturnValue(new Promise((_, reject) => (refuse = reject)));
    const update = store.updateActivity(1, { name: "Deep work", assignments: [{ category_id: 3, percentage: 100 }] });
    const shown = store.getState().activities[0];
    expect(shown.name).toBe("Deep work");
    expect(shown.assignments).toEqual([{ category_id: 3, category_name: "Job", percentage: 100 }]);
    refuse(new ApiError("Name taken", 400, { name: ["Name taken"] }));
    await expect(update).rejects.toThrow("Name taken");
    expect(store.getState().activities.map((a) => a.name)).toEqual(["Work", "Play"]);
  });

  it("moves a category at once and restores the order when refused", async () => {
    const areas: Area[] = [1, 2, 3].map((id) => ({ id, name: `C${id}`, color: "#000" }));
    vi.spyOn(apiClient, "listAreas").mockResolvedValue(areas);
    await store.fetchAreas();
    let refuse!: (e: unknown) => void;
    vi.spyOn(apiClient, "reorderArea").mockReturnValue(new Promise((_, reject) => (refuse = reject)));
    const reorder = store.reorderArea(3, 0);
    expect(store.getState().areas.map((a) => a.id)).toEqual([3, 1, 2]);
    refuse(new ApiError("API Error: Internal Server Error", 500));
    await expect(reorder).rejects.toMatchObject({ status: 500 });
    expect(store.getState().areas.map((a) => a.id)).toEqual([1, 2, 3]);

    vi.spyOn(apiClient, "reorderArea").mockRejectedValue(new SessionExpiredError());
    expect(await store.reorderArea(2, 0)).toEqual({ areas, rebalanced: false });
  });

  it("removes a deleted activity with its descendants and drops dated caches", async () => {
    vi.spyOn(apiClient, "listActivities").mockResolvedValue([
      activity(1, "Root"),
      activity(2, "Child", 1),
      activity(3, "Grandchild", 2),
      activity(4, "Other"),
    ]);
    vi.spyOn(apiClient, "getTimeEntriesByDate").mockResolvedValue([]);
    vi.spyOn(apiClient, "deleteActivity").mockResolvedValue();
    await store.fetchActivities();
    await store.fetchTimeEntriesByDate("2025-05-10");
    await store.deleteActivity(1, "soft");
    expect(apiClient.deleteActivity).toHaveBeenCalledWith(1, "soft");
    expect(store.getState().activities.map((a) => a.id)).toEqual([4]);
    expect(store.getState().timeEntriesByDate).toEqual({});
  });

  it("keeps the last tile position given per activity", async () => {
    const save = vi.spyOn(apiClient, "saveTilePositions").mockImplementation(async (p) => p);
    await store.saveTilePositions([
      { activityId: 1, col: 0, row: 0 },
      { activityId: 2, col: 1, row: 0 },
      { activityId: 1, col: 5, row: 2 },
    ]);
    expect(save).toHaveBeenCalledWith([
      { activityId: 2, col: 1, row: 0 },
      { activityId: 1, col: 5, row: 2 },
    ]);
    expect(store.getState().tilePositionsFromServer).toBe(true);
  });

  it("keeps tile positions saved while a fetch was under way", async () => {
    let answer!: (p: never[]) => void;
    vi.spyOn(apiClient, "getTilePositions").mockReturnValue(new Promise((r) => (answer = r)));
    vi.spyOn(apiClient, "saveTilePositions").mockImplementation(async (p) => p);
    const fetching = store.fetchTilePositions();
    await new Promise((r) => setTimeout(r, 2));
    await store.saveTilePositions([{ activityId: 1, col: 2, row: 3 }]);
    answer([]);
    expect(await fetching).toEqual([{ activityId: 1, col: 2, row: 3 }]);
    expect(store.getState().tilePositions).toEqual([{ activityId: 1, col: 2, row: 3 }]);
  });
});

describe("offline", () => {
  const unreachable = async () => {
    setApiReachable(false);
    throw new TypeError("Failed to fetch");
  };

  it("gives the current lists while the service is unreachable, but fails for periods", async () => {
    vi.spyOn(apiClient, "listActivities").mockResolvedValueOnce([activity(1, "Work")]).mockImplementation(unreachable);
    await store.fetchActivities();
    expect((await store.fetchActivities(true)).map((a) => a.name)).toEqual(["Work"]);
    vi.spyOn(apiClient, "getActivitiesByDate").mockImplementation(unreachable);
    await expect(store.fetchActivitiesByDate("2025-05-10")).rejects.toBeInstanceOf(TypeError);
  });

  it("counts tile positions as loaded but stale after an offline fetch", async () => {
    vi.spyOn(apiClient, "getTilePositions").mockImplementation(unreachable);
    const before = Date.now();
    expect(await store.fetchTilePositions()).toEqual([]);
    const at = store.getState().tilePositionsFetchedAt!;
    expect(at).toBeLessThanOrEqual(Date.now() - 300_001);
    expect(at).toBeGreaterThanOrEqual(before - 300_001);
  });

  it("throws other failures while reachable", async () => {
    vi.spyOn(apiClient, "listActivities").mockRejectedValue(new ApiError("API Error: Internal Server Error", 500));
    await expect(store.fetchActivities()).rejects.toMatchObject({ status: 500 });
  });
});

describe("answers that are not lists", () => {
  // An empty 200 body reaches the store as null; an object or a text are just as wrong.
  const answers = [null, {}, "[]", { results: [] }];

  it.each(answers)("keep the lists and their mirror, and report the error: %j", async (answer) => {
    vi.spyOn(apiClient, "listActivities").mockResolvedValueOnce([activity(1, "Work")]).mockResolvedValue(answer as never);
    vi.spyOn(apiClient, "listAreas").mockResolvedValue(answer as never);
    vi.spyOn(apiClient, "getTilePositions").mockResolvedValueOnce([{ activityId: 1, col: 0, row: 0 }]).mockResolvedValue(answer as never);
    await store.fetchActivities();
    await store.fetchTilePositions();
    const fetchedAt = store.getState().activitiesFetchedAt;
    for (const fetch of [store.fetchActivities, store.fetchAreas, store.fetchTilePositions]) {
      await expect(fetch(true)).rejects.toMatchObject({ name: "UnexpectedAnswerError" });
    }
    const s = store.getState();
    expect(s.activities.map((a) => a.name)).toEqual(["Work"]);
    expect(s.areas).toEqual([]);
    expect(s.tilePositions).toEqual([{ activityId: 1, col: 0, row: 0 }]);
    expect(s.activitiesFetchedAt).toBe(fetchedAt);
    expect([s.isLoadingActivities, s.isLoadingAreas, s.isLoadingTilePositions]).toEqual([false, false, false]);
    // the next read still works from what the store kept
    expect((await store.fetchActivities()).map((a) => a.name)).toEqual(["Work"]);
    await vi.waitFor(async () => expect((await offlineDb.getMeta<{ data: unknown[] }>("ref:activities"))?.data).toHaveLength(1));

    vi.spyOn(apiClient, "reorderActivity").mockResolvedValue({ activities: answer, rebalanced: false } as never);
    vi.spyOn(apiClient, "reorderArea").mockResolvedValue({ categories: answer, rebalanced: false } as never);
    vi.spyOn(apiClient, "saveTilePositions").mockResolvedValue(answer as never);
    await expect(store.reorderActivity(1, null, 0)).rejects.toMatchObject({ name: "UnexpectedAnswerError" });
    await expect(store.reorderArea(1, 0)).rejects.toMatchObject({ name: "UnexpectedAnswerError" });
    await expect(store.saveTilePositions([{ activityId: 1, col: 3, row: 3 }])).rejects.toMatchObject({ name: "UnexpectedAnswerError" });
    expect(store.getState().activities.map((a) => a.name)).toEqual(["Work"]);
    expect(store.getState().tilePositions).toEqual([{ activityId: 1, col: 0, row: 0 }]);
  });
});

describe("per-user mirror", () => {
  it("starts a window from the mirror of the same user only", async () => {
    vi.spyOn(apiClient, "listActivities").mockResolvedValue([activity(1, "Work")]);
    vi.spyOn(apiClient, "listAreas").mockResolvedValue([{ id: 3, name: "Job", color: "#f00" }]);
    vi.spyOn(apiClient, "getTilePositions").mockResolvedValue([{ activityId: 1, col: 0, row: 0 }]);
    await store.refreshAll();
    await vi.waitFor(async () => expect(await offlineDb.getMeta("ref:tiles")).not.toBeNull());
    expect(await offlineDb.getMeta("ref:activities")).toMatchObject({ user_id: 12, data: [{ id: 1 }] });

    signIn(15);
    const other = new DataStore();
    await other.hydrateFromCache();
    expect(other.getState().activities).toEqual([]);
    expect(other.getState().areas).toEqual([]);

    signIn(12);
    const same = new DataStore();
    await same.hydrateFromCache();
    expect(same.getState().activities.map((a) => a.name)).toEqual(["Work"]);
    expect(same.getState().areas.map((a) => a.name)).toEqual(["Job"]);
    expect(same.getState().tilePositions).toHaveLength(1);
    // loaded but stale: the first fetch still asks the service
    await same.fetchActivities();
    expect(apiClient.listActivities).toHaveBeenCalledTimes(2);
  });

  it("reads the older categories mirror and older assignment keys", async () => {
    await offlineDb.setMeta("ref:areas", { user_id: 12, data: [{ id: 7, name: "Work", color: "#0f0" }], saved_at: "" });
    await offlineDb.setMeta("ref:activities", {
      user_id: 12,
      data: [{ ...activity(1, "A"), assignments: [{ area_id: 7, area_name: "Work", percentage: 100 }, { percentage: 5 }] }],
      saved_at: "",
    });
    await store.hydrateFromCache();
    expect(store.getState().areas).toEqual([{ id: 7, name: "Work", color: "#0f0" }]);
    expect(store.getState().activities[0].assignments).toEqual([
      { category_id: 7, category_name: "Work", percentage: 100 },
      { category_id: undefined, category_name: "", percentage: 5 },
    ]);
    expect(await offlineDb.getMeta("ref:categories")).toMatchObject({ user_id: 12 });
  });

  it("does not store answers that arrive after the cache was cleared", async () => {
    let answer!: (a: Activity[]) => void;
    vi.spyOn(apiClient, "listActivities").mockReturnValue(new Promise((r) => (answer = r)));
    const fetching = store.fetchActivities();
    store.clearCache();
    answer([activity(1, "Previous user's")]);
    await fetching;
    expect(store.getState().activities).toEqual([]);
  });
});

describe("helpers", () => {
  it.each([
    [-90, 60, { hours: 0, minutes: 0, seconds: 0 }],
    [3725, 0, { hours: 1, minutes: 2, seconds: 5 }],
    [30, 3599, { hours: 1, minutes: 0, seconds: 29 }],
  ])("addTrackedTimeToActivity(%i) on %i seconds", (add, start, expected) => {
    store.setActivities([
      { ...activity(1, "A"), todayTrackedTime: { hours: Math.floor(start / 3600), minutes: Math.floor((start % 3600) / 60), seconds: start % 60 } },
    ]);
    store.addTrackedTimeToActivity(1, add);
    expect(store.getState().activities[0].todayTrackedTime).toEqual(expected);
  });

  it("keys statistics by their parts", () => {
    const key = statisticsKey({ group: "activity", periodType: "week", date: "2025-05-05", tagIds: [3, 5], tagMatch: "all" });
    expect(key).toBe("activity-week-2025-05-05----3.5-all");
    expect(statisticsKey({ group: "area", periodType: "day", tagMatch: "any" })).toBe("area-day------");
  });
});
