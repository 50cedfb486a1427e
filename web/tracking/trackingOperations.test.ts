import { beforeEach, describe, expect, it, vi } from "vitest";
import { offlineDb } from "@/foundation/offline/offlineDb";
import { ApiError, NetworkFailureError, RequestTimeoutError } from "@/foundation/api/client";
import { createOfflineRecord } from "./offlineRecord";
import { createOfflineSyncStatus } from "./offlineSyncStatus";
import { createOfflineUploader } from "./offlineUpload";
import { createOperationQueue } from "./operationQueue";
import { createInFlight, IN_FLIGHT_KEY, type InFlightChange } from "./inFlight";
import { createTrackingOperations, isNetworkFailure } from "./trackingOperations";
import { at, entry, T0 } from "./testSupport";
import type { TimeEntry } from "./types";

const snap = { name: "A", icon: null, icon_color: null };

function setup(session?: { user: number | null }) {
  const online = { value: true };
  const calls: string[] = [];
  const api = {
    startTracking: vi.fn(async (a: number): Promise<TimeEntry> => {
      calls.push(`start ${a}`);
      return entry(100 + a, a, 0);
    }),
    switchTracking: vi.fn(async (a: number, from?: number) => {
      calls.push(`switch ${a}${from !== undefined ? ` from ${from}` : ""}`);
      return { new_entry: entry(200 + a, a, 0) };
    }),
    stopTracking: vi.fn(async (a?: number) => {
      calls.push(`stop ${a ?? "-"}`);
    }),
    getRunningSessions: vi.fn(async (): Promise<TimeEntry[]> => {
      calls.push("running");
      return [];
    }),
    updateEntry: vi.fn(async () => ({})),
    syncOffline: vi.fn(async (body: { segments: { client_id: string }[]; open_segments: { client_id: string }[] }) => {
      calls.push("sync");
      return { applied: [...body.segments, ...body.open_segments].map((s) => s.client_id) };
    }),
  };
  const connectivity = {
    isOnline: () => online.value,
    setApiReachable: vi.fn((r: boolean) => {
      online.value = r;
    }),
  };
  const status = createOfflineSyncStatus(() => offlineDb.listPendingSegments());
  const record = createOfflineRecord({ db: offlineDb, refreshPending: (u) => status.refreshPending(u), lock: (fn) => fn() });
  const queue = createOperationQueue();
  const sessionIs = session ? (userId: number | null) => session.user === userId : undefined;
  const uploader = createOfflineUploader({ api, db: offlineDb, record, queue, status, isOnline: connectivity.isOnline, sessionIs, lock: (fn) => fn(), setTimer: () => 0, clearTimer: () => {} });
  const inFlight = createInFlight({ db: offlineDb, lock: (fn) => fn() });
  const ops = createTrackingOperations({ api, connectivity, queue, record, uploader, inFlight, sessionIs });
  return { api, calls, connectivity, online, ops, record, uploader };
}

const inFlightNow = async () => ((await offlineDb.getMeta(IN_FLIGHT_KEY)) as InFlightChange[] | null) ?? [];

const openSegments = async () => (await offlineDb.listSegments()).filter((s) => !s.end_time).map((s) => s.activity_scoped_id);

beforeEach(async () => {
  await offlineDb.clearSegments();
  await offlineDb.clearMeta();
});

describe("operation queue to the service", () => {
  it("runs requests one after another in call order", async () => {
    const { api, calls, ops } = setup();
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    api.startTracking.mockImplementationOnce(async (a) => {
      await gate;
      calls.push(`start ${a}`);
      return entry(101, a, 0);
    });
    const first = ops.startOrRecord(1, snap, 7);
    const second = ops.startOrRecord(2, snap, 7);
    const third = ops.stopOrRecord(7, 2);
    await new Promise((r) => setTimeout(r, 10));
    expect(calls).toEqual([]);
    release();
    await Promise.all([first, second, third]);
    expect(calls).toEqual(["start 1", "start 2", "stop 2"]);
    expect(await second).toEqual({ entry: expect.objectContaining({ id: 102 }), offline: false });
  });

  it("an online stop waits for the upload that creates its entry", async () => {
    const { calls, online, ops } = setup();
    online.value = false;
    await ops.startOrRecord(1, snap, 7, {}, T0);
    online.value = true;
    await ops.stopOrRecord(7, 1);
    expect(calls.slice(0, 1)).toEqual(["sync"]);
    expect(calls).toContain("stop 1");
    expect(calls.indexOf("sync")).toBeLessThan(calls.indexOf("stop 1"));
    expect(await offlineDb.listSegments()).toEqual([]);
  });

  it("when the waiting upload fails, the change is recorded offline behind it", async () => {
    const { api, calls, online, ops } = setup();
    online.value = false;
    await ops.startOrRecord(1, snap, 7, {}, T0);
    online.value = true;
    api.syncOffline.mockRejectedValueOnce(new ApiError("Server Error", 500));
    const result = await ops.stopOrRecord(7, 1, T0 + 30000);
    expect(result.offline).toBe(true);
    expect(calls).not.toContain("stop 1");
    const [seg] = await offlineDb.listSegments();
    expect(seg.end_time).toBe(at(30));
  });

  it("a stop that goes offline right after an online start ends the entry that start made", async () => {
    const { api, ops, record } = setup();
    api.stopTracking.mockRejectedValueOnce(new NetworkFailureError("Load failed"));
    api.getRunningSessions.mockRejectedValueOnce(new NetworkFailureError("Load failed"));
    const start = ops.startOrRecord(1, snap, 7, {}, T0); // the stop is tapped before the start's answer
    const stop = ops.stopOrRecord(7, 1, T0 + 30000);
    await start;
    expect(await stop).toEqual({ entry: null, offline: true });
    expect((await offlineDb.listSegments()).map((s) => [s.server_id, s.end_time])).toEqual([[101, at(30)]]);
    expect(await record.readRunningMirror(7)).toEqual([]);
  });

  it("an offline switch after an online parallel start ends only the activity left", async () => {
    const { api, ops } = setup();
    api.switchTracking.mockRejectedValueOnce(new NetworkFailureError("Load failed"));
    await ops.startOrRecord(1, snap, 7, { alone: false }, T0);
    await ops.startOrRecord(2, snap, 7, { alone: false }, T0 + 1000);
    await ops.switchOrRecord(3, snap, 7, 1, T0 + 30000);
    const segs = (await offlineDb.listSegments()).map((s) => [s.activity_scoped_id, s.server_id, s.end_time]);
    expect(segs.sort()).toEqual([
      [1, 101, at(30)],
      [2, 102, null],
      [3, null, null],
    ]);
  });

  it("a network failure records offline with the time of the tap", async () => {
    const { api, connectivity, ops } = setup();
    api.startTracking.mockRejectedValueOnce(new TypeError("Failed to fetch"));
    api.getRunningSessions.mockRejectedValueOnce(new TypeError("Failed to fetch"));
    const result = await ops.startOrRecord(3, snap, 7, {}, T0 + 5000);
    expect(result).toMatchObject({ offline: true, entry: { id: -3, start_time: at(5) } });
    expect(connectivity.setApiReachable).toHaveBeenCalledWith(false);
    expect(await openSegments()).toEqual([3]);
  });

  // The service may apply a change whose answer never arrives: the connection drops, or the page stops
  // waiting. Either way the running list is read before anything is recorded on the device.
  it.each(
    [
      { name: "applied start", op: "start", running: [entry(55, 3, 0)], offline: false, segments: [], mirror: [55] },
      { name: "start not applied", op: "start", running: [], offline: true, segments: [3], mirror: [null] },
      { name: "applied switch", op: "switch", running: [entry(56, 3, 0)], offline: false, segments: [], mirror: [56] },
      { name: "switch not applied", op: "switch", running: [entry(40, 1, -60)], offline: true, segments: [3], mirror: [null] },
      { name: "applied stop", op: "stop", running: [], offline: false, segments: [], mirror: [] },
    ].flatMap((c) => [
      { ...c, lost: "a dropped connection", failure: new NetworkFailureError("Failed to fetch") },
      { ...c, lost: "a time-out", failure: new RequestTimeoutError("time-tracking/x/") },
    ]),
  )("after $lost the running list decides: $name", async ({ op, running, offline, segments, mirror, failure }) => {
    const { api, ops, record } = setup();
    api.startTracking.mockRejectedValueOnce(failure);
    api.switchTracking.mockRejectedValueOnce(failure);
    api.stopTracking.mockRejectedValueOnce(failure);
    api.getRunningSessions.mockResolvedValueOnce(running);
    const result =
      op === "start" ? await ops.startOrRecord(3, snap, 7) : op === "switch" ? await ops.switchOrRecord(3, snap, 7) : await ops.stopOrRecord(7, 3);
    expect(result.offline).toBe(offline);
    if (op !== "stop" && !offline) expect(result.entry?.id).toBe(running[0].id);
    expect(await openSegments()).toEqual(segments);
    // what the service did apply is what the next offline change starts from
    expect((await record.readRunningMirror(7)).map((r) => r.server_id)).toEqual(mirror);
  });

  it("when the read fails too, a realtime message heard since the request went out names the entry the service made", async () => {
    const { api, online, ops, record } = setup();
    ops.heardOnChannel({ type: "tracking_started", entry: entry(54, 3, -10) }, 7); // before the request: an older start
    const lost = new NetworkFailureError("Failed to fetch");
    api.startTracking.mockImplementationOnce(async () => {
      ops.heardOnChannel({ type: "tracking_started", entry: entry(70, 4, 0) }, 7); // another activity
      ops.heardOnChannel({ type: "tracking_started", entry: entry(55, 3, 0) }, 8); // another user's window
      throw lost;
    });
    api.getRunningSessions.mockRejectedValueOnce(lost);
    expect((await ops.startOrRecord(3, snap, 7)).offline).toBe(true);
    await offlineDb.clearSegments();
    online.value = true;

    api.startTracking.mockImplementationOnce(async () => {
      ops.heardOnChannel({ type: "tracking_started", entry: entry(56, 3, 0) }, 7);
      throw lost;
    });
    api.getRunningSessions.mockRejectedValueOnce(lost);
    expect(await ops.startOrRecord(3, snap, 7)).toEqual({ entry: expect.objectContaining({ id: 56 }), offline: false });
    expect(await openSegments()).toEqual([]);
    // linked: an offline stop next ends the entry the service made, not a stretch of its own
    await ops.stopOrRecord(7, 3, T0 + 30000);
    expect((await offlineDb.listSegments()).map((s) => [s.server_id, s.end_time])).toEqual([[56, at(30)]]);
    expect(await record.readRunningMirror(7)).toEqual([]);
  });

  it("a time-out followed by an unreachable service records offline", async () => {
    const { api, ops } = setup();
    api.switchTracking.mockRejectedValueOnce(new Error("Request timeout: time-tracking/switch/"));
    api.getRunningSessions.mockRejectedValueOnce(new TypeError("Failed to fetch"));
    expect((await ops.switchOrRecord(4, snap, 7)).offline).toBe(true);
    expect(await openSegments()).toEqual([4]);
  });

  it.each([
    { name: "a refusal", failure: new ApiError("Activity is archived", 400) },
    { name: "a programming error", failure: new TypeError("Cannot read properties of undefined") },
  ])("$name passes through and records nothing", async ({ failure }) => {
    const { api, ops } = setup();
    api.startTracking.mockRejectedValueOnce(failure);
    await expect(ops.startOrRecord(3, snap, 7)).rejects.toBe(failure);
    expect(await offlineDb.listSegments()).toEqual([]);
  });

  it("a stop answered 404 counts as done; a stop without activity sends none", async () => {
    const { api, calls, ops } = setup();
    api.stopTracking.mockRejectedValueOnce(new ApiError("Not found", 404));
    expect(await ops.stopOrRecord(7, 3)).toEqual({ entry: null, offline: false });
    await ops.stopOrRecord(7, null);
    expect(api.stopTracking.mock.calls).toEqual([[3], [undefined]]);
    expect(calls).toEqual(["stop -"]);
  });

  it("switch names the activity to leave only when given", async () => {
    const { api, ops } = setup();
    await ops.switchOrRecord(4, snap, 7, 2);
    await ops.switchOrRecord(5, snap, 7);
    expect(api.switchTracking.mock.calls).toEqual([[4, 2], [5, undefined]]);
  });

  it("details of a device-only entry go with its segment", async () => {
    const { api, online, ops } = setup();
    online.value = false;
    await ops.startOrRecord(1, snap, 7, { alone: false });
    online.value = true;
    expect(await ops.updateDetailsOrRecord(-1, 1, at(0), { note: "x", noteKept: false, tags: [], tagsKept: false }, 7)).toEqual({ offline: true });
    expect(api.updateEntry).not.toHaveBeenCalled();
    expect((await offlineDb.listSegments())[0].note).toBe("x");
    await ops.updateDetailsOrRecord(12, 1, at(0), { note: " y ", noteKept: true, tags: [{ tag_id: 3, name: "t", color: "#fff" }], tagsKept: true }, 7);
    expect(api.updateEntry).toHaveBeenCalledWith({
      entry_id: 12, activity_id: 1, start_time: at(0), note: "y", note_kept_with_activity: true, tags: [3], tags_kept_with_activity: true,
    });
  });
});

describe("a change belongs to the user it was made for", () => {
  it("a change still queued when the session changed is kept as its user's offline record, never sent under the new one", async () => {
    const session = { user: 7 as number | null };
    const { api, calls, ops, uploader } = setup(session);
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    api.startTracking.mockImplementationOnce(async (a) => {
      await gate;
      calls.push(`start ${a}`);
      return entry(103, a, 0);
    });
    const start = ops.startOrRecord(3, snap, 7, {}, T0);
    const stop = ops.stopOrRecord(7, 3, T0 + 30000);
    await vi.waitFor(() => expect(api.startTracking).toHaveBeenCalled());
    session.user = 8; // another user signs in while the start waits for its answer
    release();
    await start;
    expect(await stop).toEqual({ entry: null, offline: true });
    expect(calls).toEqual(["start 3"]);
    const kept = await offlineDb.listSegments();
    expect(kept.map((s) => [s.user_id, s.server_id, s.end_time])).toEqual([[7, 103, at(30)]]);
    // user 7's segment waits for user 7: no upload goes out under user 8
    await uploader.syncOfflineSegments(7);
    expect(api.syncOffline).not.toHaveBeenCalled();
    session.user = 7;
    await uploader.syncOfflineSegments(7);
    expect(api.syncOffline).toHaveBeenCalledTimes(1);
    expect(await offlineDb.listSegments()).toEqual([]);
  });
});

describe("changes on their way", () => {
  it("are written down with the tap time while the request is under way, and crossed out when it settles", async () => {
    const { api, ops } = setup();
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    api.stopTracking.mockImplementationOnce(() => gate);
    const stop = ops.stopOrRecord(7, 3, T0 + 5000);
    await vi.waitFor(() => expect(api.stopTracking).toHaveBeenCalled());
    expect(await inFlightNow()).toEqual([expect.objectContaining({ kind: "stop", user_id: 7, activity_id: 3, at: at(5) })]);
    release();
    await stop;
    expect(await inFlightNow()).toEqual([]);
    api.startTracking.mockRejectedValueOnce(new ApiError("Activity is archived", 400));
    await expect(ops.startOrRecord(4, snap, 7)).rejects.toThrow("Activity is archived");
    expect(await inFlightNow()).toEqual([]);
  });

  // A page ends (killed, reloaded) while its change is under way; the next page settles it first.
  it.each([
    { name: "a stop of what still runs ends it at the tap", kind: "stop", running: [entry(10, 3, -60)], segments: [[3, 10, at(-60), at(5)]] },
    { name: "a stop of what no longer runs is done", kind: "stop", running: [], segments: [] },
    { name: "a start the service did not get runs from the tap", kind: "start", running: [], segments: [[3, null, at(5), null]] },
    { name: "a start the service applied is done", kind: "start", running: [entry(11, 3, 0)], segments: [] },
    { name: "unreachable: a stop is recorded at the tap from the mirror", kind: "stop", running: null, segments: [[3, 10, at(-60), at(5)]] },
    { name: "another user's change is kept as that user's offline record", kind: "stop", user: 8, running: [], segments: [[3, 10, at(-60), at(5)]] },
  ])("a page that starts settles what an earlier one left: $name", async ({ kind, running, segments, user = 7 }) => {
    // the earlier page: the entry ran, its change went out and the page ended before the answer
    const earlier = setup();
    await earlier.record.followService(user, { started: entry(10, 3, -60), alone: true });
    earlier.api.stopTracking.mockImplementationOnce(() => new Promise(() => undefined));
    earlier.api.startTracking.mockImplementationOnce(() => new Promise(() => undefined));
    if (kind === "stop") void earlier.ops.stopOrRecord(user, 3, T0 + 5000);
    else void earlier.ops.startOrRecord(3, snap, user, {}, T0 + 5000);
    await vi.waitFor(async () => expect(await inFlightNow()).toHaveLength(1));

    const next = setup({ user: 7 });
    if (running === null) next.api.getRunningSessions.mockRejectedValueOnce(new NetworkFailureError("Failed to fetch"));
    else next.api.getRunningSessions.mockResolvedValueOnce(running);
    await next.ops.replayLeftovers(7);
    expect(next.api.stopTracking).not.toHaveBeenCalled();
    expect(next.api.startTracking).not.toHaveBeenCalled();
    // only the signed-in user's change is checked against the service; another user's is not asked for under this session
    expect(next.api.getRunningSessions).toHaveBeenCalledTimes(user === 7 ? 1 : 0);
    const kept = (await offlineDb.listSegments()).map((s) => [s.activity_scoped_id, s.server_id, s.start_time, s.end_time]);
    expect(kept).toEqual(segments);
    expect((await offlineDb.listSegments()).every((s) => s.user_id === user)).toBe(true);
    expect(await inFlightNow()).toEqual([]);
  });
});

describe("isNetworkFailure", () => {
  it.each([
    [new TypeError("Failed to fetch"), false, true],
    [new TypeError("Load failed"), false, true],
    [new Error("Request timeout: x/"), false, true],
    [new TypeError("x is not a function"), false, false],
    [new TypeError("Could not connect to the server."), true, true],
    [new ApiError("Bad", 400), true, false],
    [null, true, false],
    [new NetworkFailureError("Could not connect to the server."), false, true],
    [new RequestTimeoutError("time-tracking/start/"), false, true],
  ])("%s (reported unreachable: %s) -> %s", (failure, reported, expected) => {
    expect(isNetworkFailure(failure, reported)).toBe(expected);
  });
});
