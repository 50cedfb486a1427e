import { beforeEach, describe, expect, it } from "vitest";
import { offlineDb } from "@/foundation/offline/offlineDb";
import {
  createOfflineRecord,
  MIRROR_KEY,
  MIRROR_NEWEST_KEY,
  OFFLINE_SINCE_KEY,
  ParallelLimitError,
  withOfflineLock,
} from "./offlineRecord";
import type { MirrorRow, OfflineRecord } from "./offlineRecord";
import { createOperationQueue } from "./operationQueue";
import { createOfflineSyncStatus } from "./offlineSyncStatus";
import { at, entry, T0 } from "./testSupport";
import type { OfflineSegment } from "./types";

const snap = (id: number) => ({ name: `Activity ${id}`, icon: null, icon_color: null });
const status = createOfflineSyncStatus(() => offlineDb.listPendingSegments());
const record = createOfflineRecord({ db: offlineDb, refreshPending: (u) => status.refreshPending(u), lock: (fn) => fn() });
const ms = (s: number) => T0 + s * 1000;

function serverRow(userId: number, serverId: number, activityId: number, startSeconds: number): MirrorRow {
  return {
    user_id: userId,
    server_id: serverId,
    activity_scoped_id: activityId,
    activity_snapshot: snap(activityId),
    start_time: at(startSeconds),
    today_start_time: null,
    origin: "server",
    tags: [],
    tags_kept_with_activity: false,
    note: "",
    note_kept_with_activity: false,
    mirrored_at: at(startSeconds),
  };
}

async function segments(userId?: number) {
  const all = await offlineDb.listSegments();
  return all
    .filter((s) => userId === undefined || s.user_id === userId)
    .sort((a, b) => a.start_time.localeCompare(b.start_time))
    .map((s: OfflineSegment) => ({
      a: s.activity_scoped_id,
      start: s.start_time,
      end: s.end_time,
      server: s.server_id,
    }));
}

const mirrorActivities = async (userId: number) => (await record.readRunningMirror(userId)).map((r) => r.activity_scoped_id);

beforeEach(async () => {
  await offlineDb.clearSegments();
  await offlineDb.clearMeta();
});

describe("offline record: folding starts, switches and stops", () => {
  it("a second start within a second takes over the first stretch", async () => {
    await record.recordOfflineStart(1, snap(1), 7, {}, ms(0));
    const shown = await record.recordOfflineStart(2, snap(2), 7, {}, ms(0.5));
    expect(await segments()).toEqual([{ a: 2, start: at(0), end: null, server: null }]);
    expect(await mirrorActivities(7)).toEqual([2]);
    expect(shown).toMatchObject({ id: -2, activity_id: 2, start_time: at(0), is_active: true });
    expect(await offlineDb.getMeta(OFFLINE_SINCE_KEY)).toBe(at(0));
  });

  it("a later start closes the earlier stretch at the tap time", async () => {
    await record.recordOfflineStart(1, snap(1), 7, {}, ms(0));
    await record.recordOfflineStart(2, snap(2), 7, {}, ms(5));
    expect(await segments()).toEqual([
      { a: 1, start: at(0), end: at(5), server: null },
      { a: 2, start: at(5), end: null, server: null },
    ]);
  });

  it("an entry running on the service before the connection was lost is closed with its server id", async () => {
    await offlineDb.setMeta(MIRROR_KEY, [serverRow(7, 77, 1, -60)]);
    await record.recordOfflineStart(2, snap(2), 7, {}, ms(0));
    expect(await segments()).toEqual([
      { a: 1, start: at(-60), end: at(0), server: 77 },
      { a: 2, start: at(0), end: null, server: null },
    ]);
  });

  it("starting what already runs changes no segment and shows the running entry", async () => {
    await offlineDb.setMeta(MIRROR_KEY, [serverRow(7, 77, 1, -60)]);
    const shown = await record.recordOfflineStart(1, snap(1), 7, {}, ms(0));
    expect(await segments()).toEqual([]);
    expect(shown).toMatchObject({ id: 77, activity_id: 1, start_time: at(-60) });
  });

  it("a stop closes the activity's stretch; with nothing running it only empties the mirror", async () => {
    await record.recordOfflineStart(1, snap(1), 7, {}, ms(0));
    await record.recordOfflineStop(7, 1, ms(30));
    expect(await segments()).toEqual([{ a: 1, start: at(0), end: at(30), server: null }]);
    expect(await mirrorActivities(7)).toEqual([]);
    await record.recordOfflineStop(7, null, ms(40));
    expect(await segments()).toEqual([{ a: 1, start: at(0), end: at(30), server: null }]);
    expect(await offlineDb.getMeta(MIRROR_KEY)).toBeNull();
    expect(await offlineDb.getMeta(MIRROR_NEWEST_KEY)).toBeNull();
  });

  it("parallel: a sixth activity is refused, a switch to it is not", async () => {
    for (let a = 1; a <= 5; a++) await record.recordOfflineStart(a, snap(a), 7, { alone: false }, ms(a * 10));
    await expect(record.recordOfflineStart(6, snap(6), 7, { alone: false }, ms(60))).rejects.toBeInstanceOf(
      ParallelLimitError,
    );
    await expect(record.recordOfflineStart(6, snap(6), 7, { alone: false }, ms(60))).rejects.toThrow(
      "You can track up to 5 activities at once.",
    );
    await record.recordOfflineStart(6, snap(6), 7, { alone: false, from: 3 }, ms(70));
    const open = await record.pendingOpenSegments(7);
    expect(open.map((s) => s.activity_scoped_id)).toEqual([1, 2, 4, 5, 6]);
    expect((await segments()).find((s) => s.a === 3)?.end).toBe(at(70));
    expect((await mirrorActivities(7)).sort()).toEqual([1, 2, 4, 5, 6]);
  });

  it("parallel: a switch from one activity to another that already runs ends the first and keeps the second", async () => {
    await record.recordOfflineStart(1, snap(1), 7, { alone: false }, ms(0));
    await record.recordOfflineStart(2, snap(2), 7, { alone: false }, ms(10));
    const shown = await record.recordOfflineStart(1, snap(1), 7, { alone: false, from: 2 }, ms(30));
    expect(shown).toMatchObject({ activity_id: 1, start_time: at(0) });
    expect(await segments(7)).toEqual([
      { a: 1, start: at(0), end: null, server: null },
      { a: 2, start: at(10), end: at(30), server: null },
    ]);
    expect(await mirrorActivities(7)).toEqual([1]);
    await record.recordOfflineStop(7, 1, ms(40));
    expect(await record.pendingOpenSegments(7)).toEqual([]);
  });

  it("a note edit of the older of two parallel entries changes that segment only", async () => {
    await record.recordOfflineStart(1, snap(1), 7, { alone: false }, ms(0));
    await record.recordOfflineStart(2, snap(2), 7, { alone: false }, ms(10));
    await record.recordOfflineDetails(7, 1, { note: "  call  ", noteKept: true, tags: [], tagsKept: true });
    const [s1, s2] = await record.pendingOpenSegments(7);
    expect(s1).toMatchObject({ activity_scoped_id: 1, note: "call", note_kept_with_activity: true, tags: [], tags_kept_with_activity: false });
    expect(s2.note).toBeUndefined();
    expect((await record.readRunningMirror(7)).find((r) => r.activity_scoped_id === 1)?.note).toBe("call");
  });
});

describe("offline record: segments belong to their user", () => {
  it("one user's start, stop and limit never touch another user's work", async () => {
    for (let a = 1; a <= 5; a++) await record.recordOfflineStart(a, snap(a), 1, { alone: false }, ms(a));
    // user 2 starts alone: user 1's five stretches stay open, and user 1's count does not limit user 2
    await record.recordOfflineStart(10, snap(10), 2, {}, ms(20));
    await record.recordOfflineStart(11, snap(11), 2, { alone: false }, ms(30));
    await record.recordOfflineStop(2, null, ms(40));
    expect((await segments(1)).every((s) => s.end === null)).toBe(true);
    expect((await mirrorActivities(1)).sort()).toEqual([1, 2, 3, 4, 5]);
    expect(await segments(2)).toEqual([
      { a: 10, start: at(20), end: null, server: null },
      { a: 11, start: at(30), end: at(40), server: null },
    ]);
    expect(await mirrorActivities(2)).toEqual([10]);
    await status.refreshPending(2);
    expect(status.get().pending).toBe(2);
  });

  it("an old single-row mirror is read only by its owner", async () => {
    await offlineDb.setMeta(MIRROR_NEWEST_KEY, serverRow(1, 5, 3, 0));
    expect(await mirrorActivities(1)).toEqual([3]);
    expect(await mirrorActivities(2)).toEqual([]);
  });
});

describe("running mirror", () => {
  it("mirrors the service's entries, keeps other users' rows and waits for the queue", async () => {
    const queue = createOperationQueue();
    await offlineDb.setMeta(MIRROR_KEY, [serverRow(2, 50, 9, -100)]);
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    void queue.runSerially(() => gate);
    const writing = record.writeRunningMirror([entry(11, 1, 0), entry(12, 2, 5)], 7, queue);
    await Promise.resolve();
    expect(await mirrorActivities(7)).toEqual([]);
    release();
    await writing;
    expect(await mirrorActivities(7)).toEqual([1, 2]);
    expect(await mirrorActivities(2)).toEqual([9]);
    expect(((await offlineDb.getMeta(MIRROR_NEWEST_KEY)) as MirrorRow).activity_scoped_id).toBe(2);
  });

  it("gives way to a task queued while it waited", async () => {
    const queue = createOperationQueue();
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    void queue.runSerially(() => gate);
    const writing = record.writeRunningMirror([entry(11, 1, 0)], 7, queue);
    void queue.runSerially(async () => undefined);
    release();
    await writing;
    expect(await mirrorActivities(7)).toEqual([]);
  });

  it("keeps the rows of stretches begun offline while they wait, and never re-creates an uploaded one", async () => {
    const queue = createOperationQueue();
    await record.recordOfflineStart(1, snap(1), 7, { alone: false }, ms(0));
    await record.writeRunningMirror([entry(-1, 1, 0), entry(20, 2, 5)], 7, queue);
    expect((await mirrorActivities(7)).sort()).toEqual([1, 2]);
    // the stretch of 1 was uploaded; its row stays but must not become a second segment
    await offlineDb.clearSegments();
    await record.recordOfflineStop(7, 2, ms(50));
    expect(await segments()).toEqual([{ a: 2, start: at(5), end: at(50), server: 20 }]);
  });
});

describe("running mirror shared by two windows", () => {
  // Two pages over the one database, parallel tracking, entry 10 of activity 1 running on the service and
  // in both windows' lists. Window 1 stops it offline; window 2 still lists it and writes its list back.
  const window = () => createOfflineRecord({ db: offlineDb, refreshPending: () => undefined, lock: (fn) => fn() });
  const twoWindows = async () => {
    const [first, other] = [window(), window()];
    const queue = createOperationQueue();
    const stale = [entry(10, 1, -60)];
    await first.writeRunningMirror(stale, 7, queue);
    await other.writeRunningMirror(stale, 7, queue);
    await first.recordOfflineStop(7, 1, ms(30));
    await other.writeRunningMirror(stale, 7, queue);
    return { other, queue, stale };
  };

  it.each([
    { name: "starts another activity", next: (w: OfflineRecord) => w.recordOfflineStart(2, snap(2), 7, { alone: false }, ms(40)) },
    { name: "stops the entry it still shows", next: (w: OfflineRecord) => w.recordOfflineStop(7, 1, ms(40)) },
  ])("an entry ended in one window never runs again from the other's list when it $name", async ({ next }) => {
    const { other } = await twoWindows();
    expect(await mirrorActivities(7)).toEqual([]);
    await next(other);
    const ofEntry = (await segments(7)).filter((s) => s.server === 10);
    expect(ofEntry).toEqual([{ a: 1, start: at(-60), end: at(30), server: 10 }]);
  });

  it("nor after the stop was uploaded, while the other window has not heard of it", async () => {
    const { other, queue, stale } = await twoWindows();
    await offlineDb.clearSegments(); // uploaded: the service ended entry 10
    await other.writeRunningMirror(stale, 7, queue);
    expect(await mirrorActivities(7)).toEqual([]);
    await other.recordOfflineStart(2, snap(2), 7, { alone: false }, ms(40));
    expect((await segments(7)).map((s) => s.server)).toEqual([null]);
  });

  it("a window's list keeps the rows another window wrote and it never saw", async () => {
    const [first, other] = [window(), window()];
    const queue = createOperationQueue();
    await first.writeRunningMirror([entry(10, 1, -60)], 7, queue);
    await other.writeRunningMirror([entry(20, 2, -30)], 7, queue);
    expect((await mirrorActivities(7)).sort()).toEqual([1, 2]);
    // what a window wrote and then dropped from its own list goes
    await other.writeRunningMirror([], 7, queue);
    expect(await mirrorActivities(7)).toEqual([1]);
  });
});

describe("offline lock", () => {
  it("without a shared lock the page's tasks still run one at a time, a failure freeing the next", async () => {
    expect((globalThis.navigator as { locks?: unknown }).locks).toBeUndefined();
    const steps: string[] = [];
    const task = (name: string, fail = false) => async () => {
      steps.push(`${name} in`);
      await new Promise((r) => setTimeout(r, 5));
      steps.push(`${name} out`);
      if (fail) throw new Error(name);
      return name;
    };
    const results = await Promise.allSettled([withOfflineLock(task("a", true)), withOfflineLock(task("b"))]);
    expect(steps).toEqual(["a in", "a out", "b in", "b out"]);
    expect(results.map((r) => r.status)).toEqual(["rejected", "fulfilled"]);
  });
});
