// Upload of the offline segments to "time-tracking/sync-offline/". Each upload runs as a task of the
// window's operation queue, so a start, stop or switch sent online can never overtake the upload that
// creates the entry it acts on.
import type { OfflineRecord, OfflineStore } from "./offlineRecord";
import { newSegmentId, OFFLINE_SINCE_KEY } from "./offlineRecord";
import type { OfflineSyncStatus } from "./offlineSyncStatus";
import type { OperationQueue } from "./operationQueue";
import type {
  OfflineSegment,
  SyncOfflineRequest,
  SyncOfflineResult,
  SyncOfflineSegment,
  TimeEntry,
  UserId,
} from "./types";

export interface UploadApi {
  syncOffline(body: SyncOfflineRequest): Promise<SyncOfflineResult | null | undefined>;
  getRunningSessions(): Promise<TimeEntry[]>;
}

export interface UploadResult {
  synced: boolean;
  currentEntry: TimeEntry | null;
  /** The running entries as the service reported them right after the upload, when that read worked. */
  running?: TimeEntry[];
}

const NOT_SYNCED: UploadResult = Object.freeze({ synced: false, currentEntry: null });

export const RETRY_FIRST_MS = 2000;
export const RETRY_MAX_MS = 30000;

export function uploadRetryDelay(failures: number): number {
  return Math.min(RETRY_FIRST_MS * 2 ** Math.max(0, failures - 1), RETRY_MAX_MS);
}

export function toSyncSegment(segment: OfflineSegment, withEnd: string | null): SyncOfflineSegment {
  const out: SyncOfflineSegment = {
    client_id: segment.client_id,
    server_id: segment.server_id ?? null,
    activity_id: segment.activity_scoped_id,
    start_time: segment.start_time,
  };
  if (withEnd !== null) out.end_time = withEnd;
  if (typeof segment.note === "string") out.note = segment.note;
  if (segment.note_kept_with_activity === true) out.note_kept_with_activity = true;
  if (Array.isArray(segment.tags) && segment.tags.length > 0) out.tags = segment.tags;
  if (typeof segment.tags_kept_with_activity === "boolean") {
    out.tags_kept_with_activity = segment.tags_kept_with_activity;
  }
  return out;
}

export function buildSyncBody(
  segments: ReadonlyArray<OfflineSegment>,
  offlineSince: string | null,
  nowIso: string,
): SyncOfflineRequest {
  const open = segments
    .filter((s) => !s.end_time)
    .sort((a, b) => Date.parse(a.start_time) - Date.parse(b.start_time))
    .map((s) => toSyncSegment(s, null));
  const closed = segments.filter((s) => !!s.end_time).map((s) => toSyncSegment(s, s.end_time ?? nowIso));
  return {
    segments: closed,
    open_segment: open[0] ?? null,
    open_segments: open,
    offline_since: offlineSince,
    offline_until: nowIso,
    client_now: nowIso,
  };
}

/** Deep equality of two stored records, whatever the order of their keys. */
export function sameRecord(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const ka = Object.keys(a as object).filter((k) => (a as Record<string, unknown>)[k] !== undefined);
  const kb = Object.keys(b as object).filter((k) => (b as Record<string, unknown>)[k] !== undefined);
  if (ka.length !== kb.length) return false;
  return ka.every((k) => sameRecord((a as Record<string, unknown>)[k], (b as Record<string, unknown>)[k]));
}

export interface UploaderDeps {
  api: UploadApi;
  db: OfflineStore;
  record: OfflineRecord;
  queue: OperationQueue;
  status: OfflineSyncStatus;
  isOnline: () => boolean;
  /** Whether requests now go out under this user's session; segments of another user are never sent under it. */
  sessionIs?: (userId: UserId) => boolean;
  lock: <T>(fn: () => Promise<T>) => Promise<T>;
  setTimer?: (fn: () => void, ms: number) => unknown;
  clearTimer?: (handle: unknown) => void;
}

export function createOfflineUploader(deps: UploaderDeps) {
  const { api, db, record, queue, status, isOnline, lock } = deps;
  const setTimer = deps.setTimer ?? ((fn, ms) => setTimeout(fn, ms));
  const clearTimer = deps.clearTimer ?? ((h) => clearTimeout(h as ReturnType<typeof setTimeout>));
  const underOwnSession = deps.sessionIs ?? (() => true);
  const syncedListeners = new Set<(result: UploadResult, userId: UserId) => void>();
  let inFlight: Promise<UploadResult> | null = null;
  let wantedFor: { userId: UserId } | null = null;
  let failures = 0;
  let retryTimer: unknown = null;
  /** Raised when the session ends: an upload begun before may not schedule a retry under the next one. */
  let session = 0;

  function cancelRetry() {
    if (retryTimer !== null) clearTimer(retryTimer);
    retryTimer = null;
  }

  function scheduleRetry(userId: UserId) {
    cancelRetry();
    failures += 1;
    retryTimer = setTimer(() => {
      retryTimer = null;
      if (isOnline()) void syncOfflineSegments(userId);
    }, uploadRetryDelay(failures));
  }

  /** One upload, run by the caller inside the queue. */
  async function uploadOnce(userId: UserId): Promise<UploadResult> {
    if (!isOnline() || !underOwnSession(userId)) return NOT_SYNCED;
    const begunIn = session;
    let failed = false;
    const result = await lock(async (): Promise<UploadResult> => {
      const pending = ((await db.listPendingSegments()) ?? []).filter((s) => s.status === "pending");
      const mine = pending.filter((s) => (s.user_id ?? null) === (userId ?? null));
      if (mine.length === 0) {
        if (pending.length === 0) await db.deleteMeta(OFFLINE_SINCE_KEY);
        await status.refreshPending(userId);
        return NOT_SYNCED;
      }
      // checked again at the last moment: an upload waits in the queue and for the lock
      if (!underOwnSession(userId)) return NOT_SYNCED;
      status.setSyncing(true);
      try {
        const since = (await db.getMeta(OFFLINE_SINCE_KEY)) as string | null;
        const nowIso = new Date().toISOString();
        let answer: SyncOfflineResult | null | undefined;
        try {
          answer = await api.syncOffline(buildSyncBody(mine, since ?? null, nowIso));
        } catch {
          failed = true;
          return NOT_SYNCED;
        }
        const applied = new Set(answer?.applied ?? []);
        const rejected = new Set(answer?.rejected ?? []);
        let running: TimeEntry[] | undefined;
        try {
          // read under the same session only: another user's list must not become this user's mirror
          const list = underOwnSession(userId) ? await api.getRunningSessions() : undefined;
          if (Array.isArray(list)) running = list;
        } catch {
          running = undefined;
        }
        const stored = new Map(((await db.listSegments()) ?? []).map((s) => [s.client_id, s]));
        let appliedCount = 0;
        for (const copy of mine) {
          const id = copy.client_id;
          if (!applied.has(id) && !rejected.has(id)) continue;
          if (applied.has(id)) appliedCount += 1;
          const now = stored.get(id);
          if (!now) continue;
          // An open stretch the service now runs is known on this device by its segment alone until a read
          // of the running list puts the entry's id in the mirror. Without that read it stays, so that a
          // stop recorded offline next still ends the entry; the service answers the repeat as before.
          if (applied.has(id) && !copy.end_time && !running) continue;
          if (sameRecord(now, copy)) {
            await db.deleteSegment(id);
            continue;
          }
          // Another window changed the segment while the upload was on its way (closed it, say): that copy
          // is newer than what the service saw and stays. An open stretch the service now runs as an entry
          // continues that entry under a fresh id, so the service cannot mistake the change for a repeat.
          const entry =
            applied.has(id) && !copy.end_time
              ? running?.find((e) => e.activity_id === copy.activity_scoped_id && !e.end_time && e.id > 0)
              : undefined;
          if (entry) {
            // the new copy first: a page that ends between the two writes keeps the change either way
            await db.putSegment({ ...now, client_id: newSegmentId(), server_id: entry.id });
            await db.deleteSegment(id);
          }
        }
        const left = ((await db.listPendingSegments()) ?? []).filter((s) => s.status === "pending");
        if (left.length === 0) await db.deleteMeta(OFFLINE_SINCE_KEY);
        if (running) await record.unlocked.rewriteMirrorFromService(running, userId, { authoritative: true });
        status.recordUpload(appliedCount, Date.now());
        await status.refreshPending(userId);
        return { synced: true, currentEntry: answer?.current_entry ?? null, running };
      } finally {
        status.setSyncing(false);
      }
    });
    if (failed) {
      if (isOnline() && begunIn === session) scheduleRetry(userId);
    } else if (result.synced) {
      failures = 0;
      cancelRetry();
      for (const listener of [...syncedListeners]) listener(result, userId);
    }
    return result;
  }

  /** Single flight: triggers during an upload collapse into one further run. Never rejects. */
  function syncOfflineSegments(userId: UserId): Promise<UploadResult> {
    if (inFlight) {
      wantedFor = { userId };
      return inFlight;
    }
    const run = async () => {
      let result = await queue.runSerially(() => uploadOnce(userId));
      while (wantedFor) {
        const next = wantedFor.userId;
        wantedFor = null;
        const again = await queue.runSerially(() => uploadOnce(next));
        if (again.synced) result = again;
      }
      return result;
    };
    inFlight = run()
      .catch(() => NOT_SYNCED)
      .finally(() => {
        inFlight = null;
        wantedFor = null;
      });
    return inFlight;
  }

  return {
    uploadOnce,
    syncOfflineSegments,
    /** The session ended: no retry is waiting or will be scheduled by an upload already under way. */
    cancelRetry() {
      cancelRetry();
      failures = 0;
      session += 1;
    },
    onSynced(listener: (result: UploadResult, userId: UserId) => void) {
      syncedListeners.add(listener);
      return () => {
        syncedListeners.delete(listener);
      };
    },
  };
}

export type OfflineUploader = ReturnType<typeof createOfflineUploader>;
