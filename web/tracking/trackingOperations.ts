// Start, switch and stop on their way to the service: one at a time through the operation queue, sent
// online, or recorded offline when the service cannot be reached. Offline records carry the time of the
// tap, not the time the queue got round to them. Each change belongs to the user it was made for and is
// written down on the device while its request is under way.
import type { UpdateEntryParams } from "@/foundation/api/client";
import type { EntryDetails, OfflineRecord } from "./offlineRecord";
import { cleanDetails } from "./offlineRecord";
import type { OfflineUploader } from "./offlineUpload";
import type { OperationQueue } from "./operationQueue";
import { changeApplied, type ChangeRequest, type InFlightStore } from "./inFlight";
import type { RealtimeMessage } from "./realtimeChannel";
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

function statusOf(failure: unknown): number | undefined {
  const s = (failure as { status?: unknown } | null)?.status;
  return typeof s === "number" ? s : undefined;
}

export interface OperationsDeps {
  api: OperationsApi;
  connectivity: Connectivity;
  queue: OperationQueue;
  record: OfflineRecord;
  uploader: OfflineUploader;
  /** Where each change is written down before it is sent; without it nothing survives a page's end. */
  inFlight?: InFlightStore;
  /**
   * Whether requests now go out under this user's session (the stored session, which every window of
   * the device shares). A change made for another user is never sent under it.
   */
  sessionIs?: (userId: UserId) => boolean;
  now?: () => number;
}

/** A realtime message this window heard, kept a short while for a change whose answer was lost. */
interface Heard {
  seq: number;
  at: number;
  userId: UserId;
  message: RealtimeMessage;
}

const HEARD_KEEP_MS = 60_000;

/** What a realtime message says the service did about a change: its entry, true for a stop, or null. */
function heardApplied(change: ChangeRequest, message: RealtimeMessage): TimeEntry | true | null {
  const m = message as Record<string, unknown>;
  const a = change.activity_id;
  const names = (e: unknown): e is TimeEntry =>
    !!e && typeof e === "object" && (e as TimeEntry).activity_id === a && !(e as TimeEntry).end_time;
  if (change.kind === "stop") {
    const e = m.entry as TimeEntry | null | undefined;
    return message.type === "tracking_stopped" && !!e && (a == null || e.activity_id === a) ? true : null;
  }
  if (message.type === "tracking_switched") return names(m.new_entry) ? m.new_entry : null;
  if (change.kind === "start" && (message.type === "tracking_started" || message.type === "current_state")) {
    return names(m.entry) ? m.entry : null;
  }
  return null;
}

export function createTrackingOperations(deps: OperationsDeps) {
  const { api, connectivity, queue, record, uploader, inFlight } = deps;
  const now = deps.now ?? (() => Date.now());
  const heard: Heard[] = [];
  let heardCount = 0;

  const underOwnSession = deps.sessionIs ?? (() => true);

  /**
   * Online, the user's waiting segments go first: the service must see the stretches recorded offline
   * before a later change that may act on them. When some stay (the upload failed), the change is
   * recorded offline behind them, which keeps the order.
   */
  async function serviceIsNext(userId: UserId): Promise<boolean> {
    if (!connectivity.isOnline()) return false;
    const waiting = (await record.pendingOfUser(userId)).length;
    if (waiting === 0) return true;
    // an upload that failed on the device's side leaves its segments: the change goes behind them
    await uploader.uploadOnce(userId).catch(() => undefined);
    return connectivity.isOnline() && (await record.pendingOfUser(userId)).length === 0;
  }

  /**
   * After a failed delivery, whatever the transport failure (a dropped connection as well as a time-out):
   * the service may have applied the change and only its answer was lost. The running list is read
   * again; when that fails too, a realtime message heard since the request went out may name what the
   * service did. Only when neither shows the change applied is it recorded offline.
   */
  async function appliedAfterFailure(change: ChangeRequest, heardBefore: number): Promise<{ entry: TimeEntry | null } | null> {
    try {
      const running = await api.getRunningSessions();
      if (Array.isArray(running)) {
        const hit = changeApplied(change, running);
        return hit ? { entry: hit === true ? null : hit } : null;
      }
    } catch {
      // unreachable after all
    }
    connectivity.setApiReachable(false);
    for (const h of heard) {
      if (h.seq <= heardBefore || (h.userId ?? null) !== (change.user_id ?? null)) continue;
      const hit = heardApplied(change, h.message);
      if (hit) return { entry: hit === true ? null : hit };
    }
    return null;
  }

  function recordOffline(change: ChangeRequest): Promise<OperationResult> {
    const at = Date.parse(change.at);
    const a = change.activity_id;
    if (change.kind === "stop") {
      return record.recordOfflineStop(change.user_id, a, at).then(() => ({ entry: null, offline: true }));
    }
    const opts =
      change.kind === "switch"
        ? change.from_activity_id != null
          ? { alone: false, from: change.from_activity_id }
          : { alone: true }
        : { alone: change.alone };
    return record
      .recordOfflineStart(a as number, change.snapshot ?? { name: "Tracking", icon: null, icon_color: null }, change.user_id, opts, at)
      .then((entry) => ({ entry, offline: true }));
  }

  /** Follows a change the service confirmed in the mirror, inside the task that sent it. */
  function follow(change: ChangeRequest, entry: TimeEntry | null): Promise<void> {
    if (change.kind === "stop") return record.followService(change.user_id, { stopped: change.activity_id });
    const left = change.kind === "switch" ? change.from_activity_id : null;
    const alone = change.kind === "switch" ? left == null : change.alone;
    return record.followService(change.user_id, { started: entry, alone, left });
  }

  /**
   * One change on its way, inside the queue: recorded offline when the service cannot be used or the
   * session now belongs to someone else; otherwise written down, sent, and settled by the answer, by a
   * read after a lost answer, or by an offline record.
   */
  async function deliver(change: ChangeRequest, send: () => Promise<TimeEntry | null>): Promise<OperationResult> {
    if (!underOwnSession(change.user_id)) return recordOffline(change);
    if (!(await serviceIsNext(change.user_id))) return recordOffline(change);
    const ticket = inFlight ? await inFlight.add(change) : null;
    const heardBefore = heardCount;
    try {
      let entry: TimeEntry | null;
      try {
        entry = await send();
      } catch (failure) {
        if (change.kind === "stop" && statusOf(failure) === 404) {
          entry = null;
        } else {
          if (!isNetworkFailure(failure, !connectivity.isOnline())) throw failure;
          const done = await appliedAfterFailure(change, heardBefore);
          if (!done) return await recordOffline(change);
          entry = done.entry;
        }
      }
      await follow(change, entry);
      return { entry, offline: false };
    } finally {
      await inFlight?.clear(ticket);
    }
  }

  const request = (
    kind: ChangeRequest["kind"],
    userId: UserId,
    activityId: number | null,
    at: number,
    extra: Partial<ChangeRequest> = {},
  ): ChangeRequest => ({
    kind,
    user_id: userId,
    activity_id: activityId,
    from_activity_id: null,
    alone: true,
    snapshot: null,
    at: new Date(at).toISOString(),
    ...extra,
  });

  function startOrRecord(
    activityId: number,
    snapshot: ActivitySnapshot,
    userId: UserId,
    opts: { alone?: boolean } = {},
    at: number = now(),
  ): Promise<OperationResult> {
    const change = request("start", userId, activityId, at, { alone: opts.alone ?? true, snapshot });
    return queue.runSerially(() => deliver(change, () => api.startTracking(activityId)));
  }

  function switchOrRecord(
    activityId: number,
    snapshot: ActivitySnapshot,
    userId: UserId,
    from?: number | null,
    at: number = now(),
  ): Promise<OperationResult> {
    const change = request("switch", userId, activityId, at, { from_activity_id: from ?? null, alone: from == null, snapshot });
    return queue.runSerially(() =>
      deliver(change, async () => (await api.switchTracking(activityId, from ?? undefined))?.new_entry ?? null),
    );
  }

  function stopOrRecord(userId: UserId, activityId?: number | null, at: number = now()): Promise<OperationResult> {
    const change = request("stop", userId, activityId ?? null, at);
    return queue.runSerially(() =>
      deliver(change, async () => {
        await api.stopTracking(activityId ?? undefined);
        return null;
      }),
    );
  }

  /**
   * Settles what pages that are gone left on their way, before anything else this page sends. A change
   * of the signed-in user is settled as a lost answer: a read of the running list tells whether the
   * service applied it (a stop of what no longer runs is done); otherwise it is recorded offline with
   * the time of its tap, and the upload carries it. A change of another user becomes that user's offline
   * record. Resolves once all of it is settled.
   */
  function replayLeftovers(userId: UserId): Promise<void> {
    if (!inFlight) return Promise.resolve();
    return queue.runSerially(async () => {
      const left = await inFlight.claimLeftovers();
      for (const change of left) {
        try {
          if ((change.user_id ?? null) === (userId ?? null) && underOwnSession(userId) && connectivity.isOnline()) {
            let running: TimeEntry[] | null = null;
            try {
              const list = await api.getRunningSessions();
              running = Array.isArray(list) ? list : null;
            } catch (failure) {
              if (!isNetworkFailure(failure, !connectivity.isOnline())) throw failure;
            }
            if (running) {
              // what runs now is what the offline record starts from
              await record.adoptServiceList(userId, running);
              if (changeApplied(change, running)) {
                await inFlight.clear(change.id);
                continue;
              }
            }
          }
          await recordOffline(change);
          await inFlight.clear(change.id);
        } catch {
          // kept for the next start (an expired session, a refused read, a full device)
        }
      }
    });
  }

  /** The window's realtime channel hands over each tracking message it hears. */
  function heardOnChannel(message: RealtimeMessage, userId: UserId) {
    const at = now();
    heardCount += 1;
    heard.push({ seq: heardCount, at, userId, message });
    while (heard.length > 0 && (heard.length > 50 || at - heard[0].at > HEARD_KEEP_MS)) heard.shift();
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

  return { startOrRecord, switchOrRecord, stopOrRecord, updateDetailsOrRecord, replayLeftovers, heardOnChannel };
}

export type TrackingOperations = ReturnType<typeof createTrackingOperations>;
