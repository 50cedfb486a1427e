import { beforeEach, describe, expect, it, vi } from "vitest";
import { offlineDb } from "@/foundation/offline/offlineDb";
import { createOfflineRecord, OFFLINE_SINCE_KEY } from "./offlineRecord";
import { createOfflineSyncStatus } from "./offlineSyncStatus";
import { buildSyncBody, createOfflineUploader, uploadRetryDelay } from "./offlineUpload";
import { createOperationQueue } from "./operationQueue";
import { at, entry } from "./testSupport";
import type { OfflineSegment, SyncOfflineRequest, SyncOfflineResult } from "./types";

function segment(id: string, userId: number, activityId: number, start: number, end: number | null, extra: Partial<OfflineSegment> = {}): OfflineSegment {
  return {
    client_id: id,
    user_id: userId,
    activity_scoped_id: activityId,
    activity_snapshot: { name: "A", icon: null, icon_color: null },
    start_time: at(start),
    end_time: end === null ? null : at(end),
    status: "pending",
    server_id: null,
    origin: "local",
    ...extra,
  };
}

function setup(answer: (body: SyncOfflineRequest) => Promise<SyncOfflineResult | null>) {
  const online = { value: true };
  const api = {
    syncOffline: vi.fn(answer),
    getRunningSessions: vi.fn(async () => [entry(90, 1, 0)]),
  };
  const status = createOfflineSyncStatus(() => offlineDb.listPendingSegments());
  const record = createOfflineRecord({ db: offlineDb, refreshPending: (u) => status.refreshPending(u), lock: (fn) => fn() });
  const queue = createOperationQueue();
  // timers by hand: the fake database runs on the real event loop
  const timers: { fn: () => void; ms: number }[] = [];
  const uploader = createOfflineUploader({
    api, db: offlineDb, record, queue, status, isOnline: () => online.value, lock: (fn) => fn(),
    setTimer: (fn, ms) => timers.push({ fn, ms }),
    clearTimer: () => timers.splice(0),
  });
  const fireTimer = () => timers.shift()!.fn();
  return { api, status, uploader, online, queue, timers, fireTimer };
}

const storedIds = async () => (await offlineDb.listSegments()).map((s) => s.client_id).sort();

beforeEach(async () => {
  await offlineDb.clearSegments();
  await offlineDb.clearMeta();
});

describe("upload body", () => {
  it("lists closed segments, the oldest open one and every open one, with the optional keys as sent", () => {
    const body = buildSyncBody(
      [
        segment("open-late", 1, 3, 50, null),
        segment("c1", 1, 1, 0, 10, { note: "", note_kept_with_activity: false }),
        segment("c2", 1, 2, 10, 20, { tags: [], tags_kept_with_activity: false, server_id: 44 }),
        segment("open-early", 1, 4, 30, null, { note: "n", note_kept_with_activity: true, tags: [5, 6], tags_kept_with_activity: true }),
      ],
      at(-5),
      at(99),
    );
    expect(Object.keys(body)).toEqual(["segments", "open_segment", "open_segments", "offline_since", "offline_until", "client_now"]);
    expect(body.segments).toEqual([
      { client_id: "c1", server_id: null, activity_id: 1, start_time: at(0), end_time: at(10), note: "" },
      { client_id: "c2", server_id: 44, activity_id: 2, start_time: at(10), end_time: at(20), tags_kept_with_activity: false },
    ]);
    expect(body.open_segment).toEqual({
      client_id: "open-early", server_id: null, activity_id: 4, start_time: at(30),
      note: "n", note_kept_with_activity: true, tags: [5, 6], tags_kept_with_activity: true,
    });
    expect(body.open_segments.map((s) => s.client_id)).toEqual(["open-early", "open-late"]);
    expect(body.offline_since).toBe(at(-5));
    expect(body.offline_until).toBe(body.client_now);
  });
});

describe("upload", () => {
  it("removes applied and rejected segments, keeps the unnamed ones and offlineSince", async () => {
    for (const s of [segment("a", 1, 1, 0, 10), segment("b", 1, 2, 10, 20), segment("c", 1, 3, 20, null)]) await offlineDb.putSegment(s);
    await offlineDb.setMeta(OFFLINE_SINCE_KEY, at(0));
    const { uploader, status, api } = setup(async () => ({ applied: ["a"], rejected: ["b"], current_entry: entry(9, 3, 20) }));
    const result = await uploader.syncOfflineSegments(1);
    expect(api.syncOffline).toHaveBeenCalledTimes(1);
    expect(result).toMatchObject({ synced: true, currentEntry: { id: 9 } });
    expect(result.running?.map((e) => e.id)).toEqual([90]);
    expect(await storedIds()).toEqual(["c"]);
    expect(await offlineDb.getMeta(OFFLINE_SINCE_KEY)).toBe(at(0));
    expect(status.get()).toMatchObject({ pending: 1, syncing: false, lastSyncedCount: 1 });
  });

  it("keeps an applied open segment while the running list cannot be read after the answer", async () => {
    await offlineDb.putSegment(segment("open", 1, 1, 0, null));
    await offlineDb.putSegment(segment("closed", 1, 2, -20, -10));
    const { uploader, api } = setup(async () => ({ applied: ["open", "closed"], rejected: [] }));
    api.getRunningSessions.mockRejectedValueOnce(new TypeError("Failed to fetch"));
    expect((await uploader.syncOfflineSegments(1)).synced).toBe(true);
    // nothing on the device names the service's entry yet: the segment is all a later offline stop can end
    expect(await storedIds()).toEqual(["open"]);
    expect((await uploader.syncOfflineSegments(1)).synced).toBe(true);
    expect(api.syncOffline.mock.calls[1][0].open_segments.map((s) => s.client_id)).toEqual(["open"]);
    expect(await storedIds()).toEqual([]);
  });

  it("keeps a segment that another window changed while the upload was on its way", async () => {
    await offlineDb.putSegment(segment("open", 1, 1, 0, null));
    const { uploader } = setup(async () => {
      // the other window stops the activity meanwhile
      await offlineDb.putSegment(segment("open", 1, 1, 0, 30));
      return { applied: ["open"], rejected: [] };
    });
    expect((await uploader.syncOfflineSegments(1)).synced).toBe(true);
    // the service now runs the stretch as entry 90: the stop goes on as a change of that entry, under an id
    // the service has not seen yet
    const [kept] = await offlineDb.listSegments();
    expect(kept).toMatchObject({ activity_scoped_id: 1, start_time: at(0), end_time: at(30), server_id: 90 });
    expect(kept.client_id).not.toBe("open");
  });

  it("a page that ends amid re-keying a changed segment still keeps the change", async () => {
    await offlineDb.putSegment(segment("open", 1, 1, 0, null));
    const realPut = offlineDb.putSegment.bind(offlineDb);
    const realDelete = offlineDb.deleteSegment.bind(offlineDb);
    let ended = false;
    const writes: string[] = [];
    const { uploader } = setup(async () => {
      await realPut(segment("open", 1, 1, 0, 30)); // the other window stops the activity meanwhile
      // from the answer on, the page ends at its first write: later writes never happen
      vi.spyOn(offlineDb, "putSegment").mockImplementation(async (s) => {
        if (ended) return undefined;
        ended = true;
        writes.push("put");
        return realPut(s);
      });
      vi.spyOn(offlineDb, "deleteSegment").mockImplementation(async (id) => {
        if (ended) return undefined;
        ended = true;
        writes.push("delete");
        return realDelete(id);
      });
      return { applied: ["open"] };
    });
    await uploader.syncOfflineSegments(1);
    vi.restoreAllMocks();
    expect(writes).toHaveLength(1);
    expect((await offlineDb.listSegments()).some((s) => s.end_time === at(30))).toBe(true);
  });

  it("keeps a changed segment as it is when the service's running entry is not known", async () => {
    await offlineDb.putSegment(segment("open", 1, 1, 0, null));
    const { uploader, api } = setup(async () => {
      await offlineDb.putSegment(segment("open", 1, 1, 0, 30));
      return { applied: ["open"] };
    });
    api.getRunningSessions.mockRejectedValueOnce(new TypeError("Failed to fetch"));
    await uploader.syncOfflineSegments(1);
    expect(await offlineDb.listSegments()).toEqual([segment("open", 1, 1, 0, 30)]);
  });

  it("clears offlineSince only when no segment of any user is pending", async () => {
    await offlineDb.putSegment(segment("mine", 1, 1, 0, 10));
    await offlineDb.putSegment(segment("theirs", 2, 1, 0, 10));
    await offlineDb.setMeta(OFFLINE_SINCE_KEY, at(0));
    const { uploader, api } = setup(async (body) => ({ applied: body.segments.map((s) => s.client_id) }));
    await uploader.syncOfflineSegments(1);
    expect(api.syncOffline.mock.calls[0][0].segments.map((s) => s.client_id)).toEqual(["mine"]);
    expect(await storedIds()).toEqual(["theirs"]);
    expect(await offlineDb.getMeta(OFFLINE_SINCE_KEY)).toBe(at(0));
    await uploader.syncOfflineSegments(2);
    expect(await storedIds()).toEqual([]);
    expect(await offlineDb.getMeta(OFFLINE_SINCE_KEY)).toBeNull();
  });

  it("an answer naming nothing removes nothing and still counts as synced", async () => {
    await offlineDb.putSegment(segment("a", 1, 1, 0, 10));
    const { uploader } = setup(async () => ({ current_entry: null }));
    expect(await uploader.syncOfflineSegments(1)).toMatchObject({ synced: true, currentEntry: null });
    expect(await storedIds()).toEqual(["a"]);
  });

  it("sends nothing while offline or with nothing pending", async () => {
    const { uploader, api, online } = setup(async () => ({}));
    await offlineDb.setMeta(OFFLINE_SINCE_KEY, at(0));
    expect((await uploader.syncOfflineSegments(1)).synced).toBe(false);
    expect(await offlineDb.getMeta(OFFLINE_SINCE_KEY)).toBeNull();
    await offlineDb.putSegment(segment("a", 1, 1, 0, 10));
    online.value = false;
    expect((await uploader.syncOfflineSegments(1)).synced).toBe(false);
    expect(api.syncOffline).not.toHaveBeenCalled();
  });

  it("collapses three triggers during one upload into exactly one more", async () => {
    await offlineDb.putSegment(segment("a", 1, 1, 0, 10));
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    const { uploader, api } = setup(async () => {
      await gate;
      return {};
    });
    const first = uploader.syncOfflineSegments(1);
    const others = [uploader.syncOfflineSegments(1), uploader.syncOfflineSegments(1), uploader.syncOfflineSegments(1)];
    await vi.waitFor(() => expect(api.syncOffline).toHaveBeenCalledTimes(1));
    release();
    const results = await Promise.all([first, ...others]);
    expect(api.syncOffline).toHaveBeenCalledTimes(2);
    expect(results.every((r) => r.synced)).toBe(true);
  });

  it("retries a failed upload with a growing wait while online, and keeps every segment", async () => {
    await offlineDb.putSegment(segment("a", 1, 1, 0, 10));
    let failing = true;
    const { uploader, api, status, timers, fireTimer, online } = setup(async () => {
      if (failing) throw new TypeError("Failed to fetch");
      return { applied: ["a"] };
    });
    expect((await uploader.syncOfflineSegments(1)).synced).toBe(false);
    expect(await storedIds()).toEqual(["a"]);
    await status.refreshPending(1);
    expect(status.get().pending).toBe(1);
    expect(timers.map((t) => t.ms)).toEqual([2000]);
    fireTimer();
    await vi.waitFor(() => expect(timers.map((t) => t.ms)).toEqual([4000]));
    expect(api.syncOffline).toHaveBeenCalledTimes(2);
    expect([3, 4, 5, 6].map(uploadRetryDelay)).toEqual([8000, 16000, 30000, 30000]);
    failing = false;
    fireTimer();
    await vi.waitFor(async () => expect(await storedIds()).toEqual([]));
    expect(api.syncOffline).toHaveBeenCalledTimes(3);
    expect(timers).toEqual([]);
    // a failure while offline schedules nothing: the return of the connection triggers the next upload
    await offlineDb.putSegment(segment("b", 1, 1, 20, 30));
    failing = true;
    online.value = false;
    await uploader.syncOfflineSegments(1);
    expect(timers).toEqual([]);
  });

  it("an upload that fails after sign-out schedules no retry, so it cannot go out under the next session", async () => {
    await offlineDb.putSegment(segment("a", 1, 1, 0, 10));
    let refuse!: () => void;
    const { uploader, api, timers } = setup(
      () => new Promise((_, fail) => (refuse = () => fail(new Error("API Error: Unauthorized")))),
    );
    const upload = uploader.syncOfflineSegments(1);
    await vi.waitFor(() => expect(api.syncOffline).toHaveBeenCalledTimes(1));
    uploader.cancelRetry(); // the session ends while the request is on its way
    refuse();
    expect((await upload).synced).toBe(false);
    expect(timers).toEqual([]);
    expect(await storedIds()).toEqual(["a"]);
  });
});
