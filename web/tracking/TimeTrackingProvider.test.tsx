import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError, SessionExpiredError } from "@/foundation/api/client";
import type { UserProfile } from "@/foundation/api/records";
import { createTrackingEngine, type EngineApi } from "./engine";
import { IN_FLIGHT_KEY } from "./inFlight";
import { MIRROR_KEY } from "./offlineRecord";
import { TimeTrackingCore, useTimeTracking, type TimeTrackingValue } from "./TimeTrackingProvider";
import { at, entry, FakeSocket, ids, memoryOfflineStore, T0 } from "./testSupport";
import type { TimeEntry } from "./types";

const deferred = <T,>() => {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
};

const flush = async (ms = 0) => {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
};

interface Options {
  parallel?: boolean;
  online?: boolean;
  running?: TimeEntry[] | Error;
  db?: ReturnType<typeof memoryOfflineStore>;
}

function harness(options: Options = {}) {
  const db = options.db ?? memoryOfflineStore();
  const conn = {
    online: options.online ?? true,
    isOnline: () => conn.online,
    setApiReachable: vi.fn((r: boolean) => {
      conn.online = r;
    }),
  };
  let running: TimeEntry[] = options.running instanceof Error ? [] : (options.running ?? []);
  const api = {
    startTracking: vi.fn(async (a: number) => entry(100 + a, a, 0)),
    switchTracking: vi.fn(async (a: number) => ({ new_entry: entry(200 + a, a, 0) })),
    stopTracking: vi.fn(async () => undefined),
    getRunningSessions: vi.fn(async () => running),
    getCurrentTracking: vi.fn(async () => running[0] ?? null),
    updateEntry: vi.fn(async () => ({})),
    deleteTimeEntry: vi.fn(async () => undefined),
    syncOffline: vi.fn(async (body: { segments: { client_id: string }[]; open_segments: { client_id: string }[] }) => ({
      applied: [...body.segments, ...body.open_segments].map((s) => s.client_id),
      current_entry: null,
    })),
    getRecentActivityIds: vi.fn(async () => []),
    getAroundNowActivityIds: vi.fn(async () => []),
    getNextActivityIds: vi.fn(async () => []),
    getWebSocketURL: () => "ws://127.0.0.1:8000/ws/time-tracking/",
  };
  if (options.running instanceof Error) api.getRunningSessions.mockRejectedValueOnce(options.running);
  const engine = createTrackingEngine({ api: api as unknown as EngineApi, db, connectivity: conn, lock: (fn) => fn() });
  const storeState = { activities: [{ id: 1, name: "Write", icon: "pen", icon_color: "#111" }] as unknown[] };
  const store = {
    getState: () => storeState as never,
    subscribe: () => () => {},
    invalidateDateCache: vi.fn(),
    fetchActivities: vi.fn(async () => []),
    fetchAreas: vi.fn(async () => []),
    fetchTimeEntriesByDate: vi.fn(async () => []),
    adoptMovedEntries: vi.fn(),
    addTrackedTimeToActivity: vi.fn(),
  };
  const session = {
    user: { id: 7, parallel_tracking_enabled: options.parallel ?? false } as UserProfile,
    isAuthenticated: true,
    updateUser: vi.fn(),
  };
  let value: TimeTrackingValue | null = null;
  function Probe() {
    value = useTimeTracking();
    return null;
  }
  const ui = (online: boolean) => (
    <TimeTrackingCore
      session={session}
      engine={engine}
      store={store as never}
      online={online}
      forceOffline={false}
      tokens={{ getAccessToken: () => "tok", isTokenExpired: () => false }}
      socketFactory={() => FakeSocket}
    >
      <Probe />
    </TimeTrackingCore>
  );
  const view = render(ui(conn.online));
  return {
    get v() {
      return value!;
    },
    api,
    db,
    conn,
    engine,
    store,
    session,
    setRunning(list: TimeEntry[]) {
      running = list;
    },
    setOnline(online: boolean) {
      conn.online = online;
      view.rerender(ui(online));
    },
    socket: () => FakeSocket.last(),
    async receive(message: unknown) {
      await act(async () => {
        this.socket().onmessage?.({ data: JSON.stringify(message) });
      });
    },
  };
}

const running = (h: { v: TimeTrackingValue }) => ids(h.v.runningEntries);
const sorted = (list: number[]) => [...list].sort((a, b) => a - b);

beforeEach(() => {
  FakeSocket.all = [];
  vi.useFakeTimers({ now: T0 });
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
});

describe("useTimeTracking", () => {
  it("fails outside its provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    function Lost() {
      useTimeTracking();
      return null;
    }
    expect(() => render(<Lost />)).toThrow("useTimeTracking must be used within a TimeTrackingProvider");
  });
});

describe("loading", () => {
  it("loads the running set after sign-in", async () => {
    const h = harness({ running: [entry(5, 1, -30), entry(6, 2, -10)] });
    expect(h.v.isLoading).toBe(true);
    await flush();
    expect(h.v.isLoading).toBe(false);
    expect(running(h)).toEqual([6, 5]);
    expect(h.v.currentEntry?.id).toBe(6);
  });

  it("mirrors the running set, re-reads on a visible page and clears a deleted current entry", async () => {
    const h = harness({ running: [entry(5, 1, -30)] });
    await flush();
    await vi.waitFor(async () => {
      const rows = (await h.db.getMeta(MIRROR_KEY)) as { server_id: number; user_id: number }[] | null;
      expect(rows?.map((r) => [r.user_id, r.server_id])).toEqual([[7, 5]]);
    });
    h.setRunning([entry(5, 1, -30), entry(9, 2, -5)]);
    await act(async () => {
      document.dispatchEvent(new Event("visibilitychange"));
    });
    await flush();
    expect(h.store.fetchTimeEntriesByDate).toHaveBeenCalledWith(expect.stringMatching(/^\d{4}-\d{2}-\d{2}$/), true);
    expect(running(h)).toEqual([9, 5]);
    await act(async () => {
      await h.v.deleteTimeEntry(9);
    });
    expect(h.api.deleteTimeEntry).toHaveBeenCalledWith(9);
    expect(h.v.currentEntry).toBeNull();
    h.api.deleteTimeEntry.mockRejectedValueOnce(new ApiError("Not allowed", 403));
    await act(async () => {
      await expect(h.v.deleteTimeEntry(5)).rejects.toThrow("Not allowed");
    });
    expect(h.v.error).toBe("Not allowed");
  });

  it("falls back to the user's running mirror when the service is unreachable", async () => {
    const db = memoryOfflineStore();
    void db;
    const h = harness({ running: new TypeError("Failed to fetch") });
    await h.db.setMeta(MIRROR_KEY, [
      { user_id: 7, server_id: 41, activity_scoped_id: 1, activity_snapshot: { name: "Write", icon: null, icon_color: null }, start_time: at(-600), today_start_time: null, origin: "server", tags: [], tags_kept_with_activity: false, note: "", note_kept_with_activity: false, mirrored_at: at(-5) },
      { user_id: 8, server_id: 42, activity_scoped_id: 2, activity_snapshot: { name: "Other", icon: null, icon_color: null }, start_time: at(-60), today_start_time: null, origin: "server", tags: [], tags_kept_with_activity: false, note: "", note_kept_with_activity: false, mirrored_at: at(-5) },
    ]);
    await flush();
    expect(console.warn).toHaveBeenCalledWith("TimeTracking: Failed to load current tracking (backend may not be running)");
    expect(h.v.runningEntries).toEqual([expect.objectContaining({ id: 41, activity_id: 1, start_time: at(-600) })]);
    expect(h.v.error).toBeNull();
  });
});

describe("optimistic operations", () => {
  it("a start shows a temporary entry at once, then the service's entry", async () => {
    const h = harness();
    await flush();
    const answer = deferred<TimeEntry>();
    h.api.startTracking.mockReturnValueOnce(answer.promise);
    let done = false;
    act(() => {
      void h.v.startTracking(1).then(() => (done = true));
    });
    expect(h.v.currentEntry).toMatchObject({ id: -1, activity_id: 1, activity_name: "Write", activity_icon: "pen", is_active: true });
    answer.resolve(entry(101, 1, 0));
    await flush();
    expect(done).toBe(true);
    expect(running(h)).toEqual([101]);
    // the re-read 500 ms later is screened by the echo guard: an answer without the start is stale
    h.setRunning([]);
    await flush(500);
    expect(running(h)).toEqual([101]);
  });

  it("two quick starts without parallel tracking end with the second, requests in order", async () => {
    const h = harness();
    await flush();
    act(() => {
      void h.v.startTracking(1);
      void h.v.startTracking(2);
    });
    expect(running(h)).toEqual([-2]);
    await flush();
    expect(h.api.startTracking.mock.calls).toEqual([[1], [2]]);
    expect(running(h)).toEqual([102]);
  });

  it("a refusal rolls back with the service's message; one refused amid a later start removes only its own", async () => {
    const h = harness({ parallel: true, running: [entry(5, 9, -60)] });
    await flush();
    h.api.startTracking.mockRejectedValueOnce(new ApiError("Activity is archived", 400));
    await act(async () => {
      await expect(h.v.startTracking(1)).rejects.toThrow("Activity is archived");
    });
    expect(running(h)).toEqual([5]);
    expect(h.v.error).toBe("Activity is archived");

    const refusal = deferred<TimeEntry>();
    h.api.startTracking.mockReturnValueOnce(refusal.promise);
    let failed: Promise<void> = Promise.resolve();
    act(() => {
      failed = h.v.startTracking(1).catch(() => undefined);
      void h.v.startTracking(2);
    });
    expect(sorted(running(h))).toEqual([-2, -1, 5]);
    refusal.reject(new ApiError("No", 400));
    await flush();
    await failed;
    expect(sorted(running(h))).toEqual([5, 102]);
  });

  it("an expired session resolves quietly: no rollback, no error", async () => {
    const h = harness();
    await flush();
    h.api.startTracking.mockRejectedValueOnce(new SessionExpiredError());
    await act(async () => {
      await h.v.startTracking(1);
    });
    expect(running(h)).toEqual([-1]);
    expect(h.v.error).toBeNull();
  });

  it("a stop swallows a late echo of the start and shows it again when the stop fails", async () => {
    const h = harness({ running: [entry(5, 1, -60)] });
    await flush();
    h.socket().readyState = 1;
    h.socket().onopen?.({});
    const stop = deferred<undefined>();
    h.api.stopTracking.mockReturnValueOnce(stop.promise);
    let failed: Promise<unknown> = Promise.resolve();
    act(() => {
      failed = h.v.stopTracking(1).catch((e) => e);
    });
    expect(running(h)).toEqual([]);
    await h.receive({ type: "tracking_started", entry: entry(5, 1, -60) });
    expect(running(h)).toEqual([]);
    stop.reject(new ApiError("Server Error", 500));
    await flush();
    expect(await failed).toBeInstanceOf(ApiError);
    expect(running(h)).toEqual([5]);
    expect(h.v.error).toBe("Server Error");
  });

  it("a poll 2 s after a local stop that still lists the activity is ignored; a later one is applied", async () => {
    const both = [entry(5, 1, -60), entry(6, 2, -50)];
    const h = harness({ parallel: true, running: both });
    await flush();
    await flush(13000);
    await act(async () => {
      await h.v.stopTracking(1);
    });
    expect(running(h)).toEqual([6]);
    h.api.getRunningSessions.mockClear();
    await flush(2000); // the poll at 15 s, 2 s after the stop, still lists 1
    expect(h.api.getRunningSessions).toHaveBeenCalledTimes(1);
    expect(running(h)).toEqual([6]);
    await flush(15000); // the poll at 30 s is past the guard's window
    expect(sorted(running(h))).toEqual([5, 6]);
  });

  it("stop without an activity and nothing running sends a stop without body and changes nothing", async () => {
    const h = harness();
    await flush();
    await act(async () => {
      await h.v.stopTracking();
    });
    expect(h.api.stopTracking).toHaveBeenCalledWith(undefined);
    expect(running(h)).toEqual([]);
  });

  it("switch without an activity to leave replaces every parallel entry; to a running activity keeps its entry", async () => {
    const h = harness({ parallel: true, running: [entry(5, 1, -60), entry(6, 2, -50), entry(7, 3, -40)] });
    await flush();
    const answer = deferred<{ new_entry: TimeEntry }>();
    h.api.switchTracking.mockReturnValueOnce(answer.promise);
    act(() => {
      void h.v.switchTracking(2);
    });
    expect(running(h)).toEqual([6]);
    answer.resolve({ new_entry: entry(6, 2, -50) });
    await flush();
    expect(running(h)).toEqual([6]);
    expect(h.api.switchTracking).toHaveBeenCalledWith(2, undefined);
  });

  it("switch with an activity to leave keeps the others", async () => {
    const h = harness({ parallel: true, running: [entry(5, 1, -60), entry(6, 2, -50)] });
    await flush();
    await act(async () => {
      await h.v.switchTracking(3, 1);
    });
    expect(sorted(running(h))).toEqual([6, 203]);
    expect(h.api.switchTracking).toHaveBeenCalledWith(3, 1);
  });
});

describe("offline", () => {
  it("records offline, then uploads when back online and shows the service's list", async () => {
    const h = harness({ online: false, running: [] });
    await flush();
    await act(async () => {
      await h.v.startTracking(1);
    });
    expect(h.api.startTracking).not.toHaveBeenCalled();
    expect(running(h)).toEqual([-1]);
    expect([...h.db.segments.values()]).toEqual([expect.objectContaining({ activity_scoped_id: 1, user_id: 7, start_time: at(0), end_time: null })]);
    h.setRunning([entry(300, 1, 0)]);
    await act(async () => {
      h.setOnline(true);
    });
    await flush();
    await flush();
    expect(h.api.syncOffline).toHaveBeenCalledTimes(1);
    expect(h.db.segments.size).toBe(0);
    await flush(5000);
    expect(running(h)).toEqual([300]);
  });

  it("details saved on a running entry show at once: online through the service, offline in its segment", async () => {
    const h = harness({ running: [entry(5, 1, -60)] });
    await flush();
    const tags = [{ tag_id: 3, name: "client", color: "#111111" }];
    await act(async () => {
      expect(await h.v.saveEntryDetails(h.v.currentEntry!, { note: " call ", noteKept: true, tags, tagsKept: true })).toEqual({ offline: false });
    });
    expect(h.api.updateEntry).toHaveBeenCalledWith({
      entry_id: 5,
      activity_id: 1,
      start_time: at(-60),
      note: "call",
      note_kept_with_activity: true,
      tags: [3],
      tags_kept_with_activity: true,
    });
    expect(h.v.currentEntry).toMatchObject({ id: 5, note: "call", tags, note_kept_with_activity: true });

    h.setOnline(false);
    await act(async () => {
      expect(await h.v.saveEntryDetails(h.v.currentEntry!, { note: "later", noteKept: false, tags: [], tagsKept: true })).toEqual({ offline: true });
    });
    expect(h.api.updateEntry).toHaveBeenCalledTimes(1);
    expect(h.v.currentEntry).toMatchObject({ id: 5, note: "later", tags: [], tags_kept_with_activity: false });
    expect([...h.db.segments.values()]).toEqual([
      expect.objectContaining({ server_id: 5, activity_scoped_id: 1, note: "later", tags: [], tags_kept_with_activity: false }),
    ]);
  });

  it("a sixth parallel activity offline is refused with the limit's message and rolled back", async () => {
    const h = harness({ parallel: true, online: false, running: [] });
    await flush();
    for (let a = 1; a <= 5; a++) {
      await act(async () => {
        await h.v.startTracking(a);
      });
    }
    await act(async () => {
      await expect(h.v.startTracking(6)).rejects.toThrow("You can track up to 5 activities at once.");
    });
    expect(sorted(running(h))).toEqual([-5, -4, -3, -2, -1]);
    expect(h.v.error).toBe("You can track up to 5 activities at once.");
  });
});

describe("realtime messages", () => {
  async function connected(options: Options = {}) {
    const h = harness(options);
    await flush();
    await act(async () => {
      h.socket().readyState = 1;
      h.socket().onopen?.({});
    });
    return h;
  }

  it("opens with the token and shows the connection", async () => {
    const h = await connected();
    expect(h.socket().url).toBe("ws://127.0.0.1:8000/ws/time-tracking/?token=tok&caps=parallel");
    expect(h.v.isWebSocketConnected).toBe(true);
    expect(h.store.invalidateDateCache).toHaveBeenCalled();
  });

  it("applies starts, stops, switches, deletions and edits", async () => {
    const h = await connected({ parallel: true });
    await h.receive({ type: "tracking_started", entry: entry(10, 1, 0) });
    await h.receive({ type: "tracking_switched", new_entry: entry(11, 2, 5) });
    expect(running(h)).toEqual([11, 10]);
    expect(h.store.fetchActivities).toHaveBeenCalledWith(true);
    await h.receive({ type: "tracking_stopped", entry: entry(10, 1, 0, { end_time: at(0 + 90), is_active: false }) });
    expect(running(h)).toEqual([11]);
    expect(h.store.addTrackedTimeToActivity).toHaveBeenCalledWith(1, expect.any(Number));
    await h.receive({ type: "entries_adjusted", entry: entry(11, 2, 7), removed_entry_ids: [] });
    expect(h.v.runningEntries[0].start_time).toBe(at(7));
    await h.receive({ type: "entry_deleted", entry_id: 11 });
    expect(running(h)).toEqual([]);
    await h.receive({ type: "entry_split", first_entry: entry(20, 3, 0, { end_time: at(5) }), second_entry: entry(21, 3, 5) });
    expect(running(h)).toEqual([21]);
    await h.receive({ type: "error", message: "Something broke" });
    expect(h.v.error).toBe("Something broke");
  });

  it("hands profiles to the session, pomodoro messages to their slot, and warns of unknown kinds", async () => {
    const h = await connected();
    const pomodoro = vi.fn();
    h.v.onPomodoroMessage.current = pomodoro;
    const seen = vi.fn();
    act(() => {
      h.v.subscribeToChannel({ onMessage: seen });
    });
    await h.receive({ type: "profile_changed", user: { id: 7, parallel_tracking_enabled: true } });
    expect(h.session.updateUser).toHaveBeenCalledWith({ id: 7, parallel_tracking_enabled: true });
    await h.receive({ type: "pomodoro_state_changed", state: { deviceId: "x" } });
    expect(pomodoro).toHaveBeenCalledWith(expect.objectContaining({ type: "pomodoro_state_changed" }));
    await h.receive({ type: "structure_changed", what: "categories" });
    expect(h.store.fetchAreas).toHaveBeenCalledWith(true);
    await h.receive({ type: "mystery" });
    expect(console.warn).toHaveBeenCalledWith("TimeTracking: Unknown WebSocket message type", { type: "mystery" });
    expect(seen).toHaveBeenCalledTimes(4);
    expect(h.v.wsSend({ type: "update_pomodoro_state", state: { deviceId: "x", active: false } })).toBe(true);
  });

  it("current_state without parallel tracking replaces the list; a stale one is left unapplied", async () => {
    const h = await connected({ running: [entry(5, 1, -60)] });
    await flush(5000);
    await h.receive({ type: "current_state", entry: entry(8, 2, 0) });
    expect(running(h)).toEqual([8]);
    await act(async () => {
      await h.v.stopTracking(2);
    });
    await h.receive({ type: "current_state", entry: entry(8, 2, 0) });
    expect(running(h)).toEqual([]);
    await h.receive({ type: "current_state", entry: null });
    expect(running(h)).toEqual([]);
  });
});

describe("what the service reports, with pending offline changes over it", () => {
  it("an offline switch stays on screen while the service refuses its upload, whatever it reports meanwhile", async () => {
    const h = harness({ running: [entry(5, 1, -60)] });
    await flush();
    await act(async () => {
      h.socket().open();
    });
    h.setOnline(false);
    await act(async () => {
      await h.v.switchTracking(2);
    });
    expect(running(h)).toEqual([-2]);
    await flush(5000); // past the echo guard: only the pending changes keep the service's list off the screen
    h.api.syncOffline.mockRejectedValue(new ApiError("Server Error", 500));
    h.setOnline(true);
    await flush();
    expect(h.api.syncOffline).toHaveBeenCalled();
    await h.receive({ type: "current_state", entry: entry(5, 1, -60) }); // the reconnect's answer
    expect(running(h)).toEqual([-2]);
    await act(async () => {
      document.dispatchEvent(new Event("visibilitychange"));
    });
    await flush();
    expect(running(h)).toEqual([-2]);
    await act(async () => {
      await h.v.refreshCurrentTracking();
    });
    expect(running(h)).toEqual([-2]);
    // a reload while the upload is still refused
    const reloaded = harness({ running: [entry(5, 1, -60)], db: h.db, online: false });
    await flush();
    expect(running(reloaded)).toEqual([-2]);
    expect(reloaded.v.currentEntry).toMatchObject({ activity_id: 2, start_time: at(0) });
  });
});

describe("keeping in step without the channel", () => {
  it("reads once after the channel comes back, and every minute while visible with nothing running", async () => {
    const h = harness();
    await flush();
    await act(async () => {
      h.socket().open();
    });
    expect(h.conn.setApiReachable).toHaveBeenCalledWith(true); // the channel opening counts as an answer
    h.api.getRunningSessions.mockClear();
    await act(async () => {
      h.socket().close();
    });
    await flush(2000);
    await act(async () => {
      h.socket().open();
    });
    await flush();
    expect(h.api.getRunningSessions).toHaveBeenCalledTimes(1);
    h.setRunning([entry(9, 2, 0)]); // started on another device, missed by the channel
    await flush(57_000);
    expect(running(h)).toEqual([]);
    await flush(1000);
    expect(running(h)).toEqual([9]);
  });
});

describe("a change cut off by the page's end", () => {
  it("is settled before the first read: a stop of what still runs ends it at the tap", async () => {
    const db = memoryOfflineStore();
    await db.setMeta(IN_FLIGHT_KEY, [
      { id: "c1", user_id: 7, kind: "stop", activity_id: 1, from_activity_id: null, alone: true, snapshot: null, at: at(-10), page: "gone" },
    ]);
    await db.setMeta(MIRROR_KEY, [
      { user_id: 7, server_id: 5, activity_scoped_id: 1, activity_snapshot: { name: "Write", icon: null, icon_color: null }, start_time: at(-60), today_start_time: null, origin: "server", tags: [], tags_kept_with_activity: false, note: "", note_kept_with_activity: false, mirrored_at: at(-20) },
    ]);
    const h = harness({ running: [], db });
    // the service still runs it when the page starts; the upload ends it
    h.api.getRunningSessions.mockResolvedValueOnce([entry(5, 1, -60)]).mockResolvedValueOnce([entry(5, 1, -60)]);
    await flush();
    await flush();
    expect(running(h)).toEqual([]);
    expect(h.api.stopTracking).not.toHaveBeenCalled();
    const [body] = h.api.syncOffline.mock.calls[0] as unknown as [{ segments: { server_id: number; end_time: string }[] }];
    expect(body.segments.map((seg) => [seg.server_id, seg.end_time])).toEqual([[5, at(-10)]]);
    expect(await db.getMeta(IN_FLIGHT_KEY)).toBeNull();
  });
});
