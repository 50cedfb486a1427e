// Start, switch and stop on their way to the service: one at a time through the operation queue, sent
// online, or recorded offline when the service cannot be reached. Offline records carry the time of the
// tap, not the time the queue got round to them.
import type { UpdateEntryParams } from "@/foundation/api/client";
import type { EntryDetails, OfflineRecord } from "./offlineRecord";
import { cleanDetails } from "./offlineRecord";
import type { OfflineUploader } from "./offlineUpload";
import type { OperationQueue } from "./operationQueue";
import type { ActivitySnapshot, TimeEntry, UserId } from "./types";

export interface OperationsApi {
  startTracking(activityId: number): Promise<TimeEntry>;
  switchTracking(activityId: number, fromActivityId?: number): Promise<{ new_entry: TimeEntry }>;
  stopTracking(activityId?: number): Promise<unknown>;
  getRunningSessions(): Promise<TimeEntry[]>;
  updateEntry(body: UpdateEntryParams): Promise<unknown>;
}

export interface Connectivity {
  isOnline(): boolean;
  setApiReachable(reachable: boolean): void;
}

export interface OperationResult {
  entry: TimeEntry | null;
  offline: boolean;
}

const TIMEOUT_PREFIX = "Request timeout";

/**
 * A failure that means the request did not get through: a transport failure marked by the API client,
 * the texts that web views and the client give a failed fetch and a time-out, or a type error that the
 * client met at the transport (it then reported the service unreachable, `reportedUnreachable`). A
 * programming error elsewhere is not one, so it is never mistaken for being offline.
 */
export function isNetworkFailure(failure: unknown, reportedUnreachable = false): boolean {
  if (!failure || typeof failure !== "object") return false;
  const f = failure as { name?: unknown; message?: unknown; transport?: unknown };
  if (f.transport === true || f.name === "NetworkFailureError" || f.name === "RequestTimeoutError") return true;
  const message = typeof f.message === "string" ? f.message : "";
  if (
    message.startsWith(TIMEOUT_PREFIX) ||
    message.startsWith("Forced offline") ||
    message.includes("Failed to fetch") ||
    message.includes("fetch failed") ||
    message.includes("NetworkError") ||
    message.includes("Load failed")
  ) {
    return true;
  }
  return reportedUnreachable && failure instanceof TypeError;
}

export function isTimeout(failure: unknown): boolean {
  if (!failure || typeof failure !== "object") return false;
  const f = failure as { name?: unknown; message?: unknown; timeout?: unknown };
  return (
    f.timeout === true ||
    f.name === "RequestTimeoutError" ||
    (typeof f.message === "string" && f.message.startsWith(TIMEOUT_PREFIX))
  );
}

function statusOf(failure: unknown): number | undefined {
  const s = (failure as { status?: unknown } | null)?.status;
  return typeof s === "number" ? s : undefined;
}

const runsOf = (list: ReadonlyArray<TimeEntry>, activityId: number) =>
  list.find((e) => e.activity_id === activityId && !e.end_time && e.is_active !== false);

export interface OperationsDeps {
  api: OperationsApi;
  connectivity: Connectivity;
  queue: OperationQueue;
  record: OfflineRecord;
  uploader: OfflineUploader;
  now?: () => number;
}

export function createTrackingOperations(deps: OperationsDeps) {
  const { api, connectivity, queue, record, uploader } = deps;
  const now = deps.now ?? (() => Date.now());

  /**
   * Online, the user's waiting segments go first: the service must see the stretches recorded offline
   * before a later change that may act on them. When some stay (the upload failed), the change is
   * recorded offline behind them, which keeps the order.
   */
  async function serviceIsNext(userId: UserId): Promise<boolean> {
    if (!connectivity.isOnline()) return false;
    const waiting = (await record.pendingOfUser(userId)).length;
    if (waiting === 0) return true;
    await uploader.uploadOnce(userId);
    return connectivity.isOnline() && (await record.pendingOfUser(userId)).length === 0;
  }

  /**
   * After a failed delivery: decide whether the change must be recorded offline. After a time-out the
   * running list is read again first, so that a change the service did apply is not recorded twice.
   */
  async function appliedAfterFailure(
    failure: unknown,
    applied: (running: TimeEntry[]) => TimeEntry | true | null,
  ): Promise<{ entry: TimeEntry | null } | null> {
    if (isTimeout(failure)) {
      try {
        const running = await api.getRunningSessions();
        if (Array.isArray(running)) {
          const hit = applied(running);
          if (hit) return { entry: hit === true ? null : hit };
          return null;
        }
      } catch {
        // unreachable after all
      }
    }
    connectivity.setApiReachable(false);
    return null;
  }

  function startOrRecord(
    activityId: number,
    snapshot: ActivitySnapshot,
    userId: UserId,
    opts: { alone?: boolean } = {},
    at: number = now(),
  ): Promise<OperationResult> {
    const alone = opts.alone ?? true;
    return queue.runSerially(async () => {
      const offline = async () => ({
        entry: await record.recordOfflineStart(activityId, snapshot, userId, { alone }, at),
        offline: true,
      });
      if (!(await serviceIsNext(userId))) return offline();
      try {
        const entry = await api.startTracking(activityId);
        await record.followService(userId, { started: entry, alone });
        return { entry, offline: false };
      } catch (failure) {
        if (!isNetworkFailure(failure, !connectivity.isOnline())) throw failure;
        const done = await appliedAfterFailure(failure, (running) => runsOf(running, activityId) ?? null);
        if (!done) return offline();
        await record.followService(userId, { started: done.entry, alone });
        return { entry: done.entry, offline: false };
      }
    });
  }

  function switchOrRecord(
    activityId: number,
    snapshot: ActivitySnapshot,
    userId: UserId,
    from?: number | null,
    at: number = now(),
  ): Promise<OperationResult> {
    return queue.runSerially(async () => {
      const offline = async () => ({
        entry: await record.recordOfflineStart(
          activityId,
          snapshot,
          userId,
          from != null ? { alone: false, from } : { alone: true },
          at,
        ),
        offline: true,
      });
      if (!(await serviceIsNext(userId))) return offline();
      try {
        const answer = await api.switchTracking(activityId, from ?? undefined);
        const entry = answer?.new_entry ?? null;
        await record.followService(userId, { started: entry, alone: from == null, left: from });
        return { entry, offline: false };
      } catch (failure) {
        if (!isNetworkFailure(failure, !connectivity.isOnline())) throw failure;
        const done = await appliedAfterFailure(failure, (running) => {
          const target = runsOf(running, activityId);
          if (!target) return null;
          const leftRuns = from != null ? !!runsOf(running, from) : running.some((e) => e.activity_id !== activityId);
          return leftRuns ? null : target;
        });
        if (!done) return offline();
        await record.followService(userId, { started: done.entry, alone: from == null, left: from });
        return { entry: done.entry, offline: false };
      }
    });
  }

  function stopOrRecord(userId: UserId, activityId?: number | null, at: number = now()): Promise<OperationResult> {
    return queue.runSerially(async () => {
      const offline = async () => {
        await record.recordOfflineStop(userId, activityId ?? null, at);
        return { entry: null, offline: true };
      };
      if (!(await serviceIsNext(userId))) return offline();
      try {
        await api.stopTracking(activityId ?? undefined);
        await record.followService(userId, { stopped: activityId ?? null });
        return { entry: null, offline: false };
      } catch (failure) {
        if (statusOf(failure) === 404) {
          await record.followService(userId, { stopped: activityId ?? null });
          return { entry: null, offline: false };
        }
        if (!isNetworkFailure(failure, !connectivity.isOnline())) throw failure;
        const done = await appliedAfterFailure(failure, (running) => {
          if (activityId != null) return runsOf(running, activityId) ? null : true;
          return running.length === 0 ? true : null;
        });
        if (!done) return offline();
        await record.followService(userId, { stopped: activityId ?? null });
        return { entry: null, offline: false };
      }
    });
  }

  /** Saves the note, tags and kept flags of a running entry; outside the queue. */
  async function updateDetailsOrRecord(
    entryId: number,
    activityId: number,
    startTime: string,
    details: EntryDetails,
    userId: UserId,
  ): Promise<{ offline: boolean }> {
    const clean = cleanDetails(details);
    const offline = async () => {
      await record.recordOfflineDetails(userId, activityId, details);
      return { offline: true };
    };
    // A device-only entry is not known to the service yet: its details travel with its segment.
    if (!connectivity.isOnline() || entryId <= 0) return offline();
    try {
      await api.updateEntry({
        entry_id: entryId,
        activity_id: activityId,
        start_time: startTime,
        note: clean.note,
        note_kept_with_activity: clean.noteKept,
        tags: clean.tagIds,
        tags_kept_with_activity: clean.tagsKept,
      });
      return { offline: false };
    } catch (failure) {
      if (!isNetworkFailure(failure, !connectivity.isOnline())) throw failure;
      connectivity.setApiReachable(false);
      return offline();
    }
  }

  return { startOrRecord, switchOrRecord, stopOrRecord, updateDetailsOrRecord };
}

export type TrackingOperations = ReturnType<typeof createTrackingOperations>;
