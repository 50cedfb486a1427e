// The offline record: stretches of tracking kept in "qn-offline" while the service cannot be used, and
// the running mirror, the copy of the running entries that offline tracking starts from.
//
// Every segment and mirror row belongs to a user. Each query, fold, count and mirror rewrite below is
// scoped to the user it is given, so the work of one user never closes or rewrites another user's.
import { MIN_ENTRY_MS, trackingLimits } from "./trackingLimits";
import type { ActivitySnapshot, EntryTag, OfflineSegment, TimeEntry, UserId } from "./types";
import type { OperationQueue } from "./operationQueue";

/** What the offline record needs of the offline database; none of these reject. */
export interface OfflineStore {
  listSegments(): Promise<OfflineSegment[]>;
  listPendingSegments(): Promise<OfflineSegment[]>;
  putSegment(segment: OfflineSegment): Promise<unknown>;
  deleteSegment(clientId: string): Promise<unknown>;
  getMeta(key: string): Promise<unknown>;
  setMeta(key: string, value: unknown): Promise<unknown>;
  deleteMeta(key: string): Promise<unknown>;
}

export interface MirrorRow {
  user_id: UserId;
  server_id: number | null;
  activity_scoped_id: number;
  activity_snapshot: ActivitySnapshot;
  start_time: string;
  today_start_time: string | null;
  origin: "server" | "local";
  tags: EntryTag[];
  tags_kept_with_activity: boolean;
  note: string;
  note_kept_with_activity: boolean;
  mirrored_at: string;
}

export const MIRROR_KEY = "activeSegments";
export const MIRROR_NEWEST_KEY = "activeSegment";
export const OFFLINE_SINCE_KEY = "offlineSince";

export class ParallelLimitError extends Error {
  readonly limit: number;
  constructor(limit: number = trackingLimits.parallelLimit) {
    super(`You can track up to ${limit} activities at once.`);
    this.name = "ParallelLimitError";
    this.limit = limit;
  }
}

export function newSegmentId(): string {
  const c = (globalThis as { crypto?: Crypto }).crypto;
  if (c && typeof c.randomUUID === "function") return c.randomUUID();
  const hex = Math.floor(Math.random() * 0xffffffff).toString(16);
  return `seg-${Date.now()}-${hex}`;
}

const iso = (ms: number) => new Date(ms).toISOString();
const sameUser = (a: UserId | undefined, b: UserId | undefined) => (a ?? null) === (b ?? null);
const byStart = (a: { start_time: string }, b: { start_time: string }) =>
  Date.parse(a.start_time) - Date.parse(b.start_time);
const newest = <T>(list: T[]): T | undefined => list[list.length - 1];

/** An end no earlier than the start, so a clock ahead of ours never yields a negative stretch. */
function endAt(segment: OfflineSegment, nowMs: number): string {
  const start = Date.parse(segment.start_time);
  return iso(Number.isNaN(start) ? nowMs : Math.max(start, nowMs));
}

function serverRow(e: TimeEntry, userId: UserId, mirroredAt: string): MirrorRow {
  return {
    user_id: userId,
    server_id: e.id,
    activity_scoped_id: e.activity_id,
    activity_snapshot: {
      name: e.activity_name ?? "Tracking",
      icon: e.activity_icon ?? null,
      icon_color: e.activity_icon_color ?? null,
    },
    start_time: e.start_time,
    today_start_time: e.today_start_time ?? null,
    origin: "server",
    tags: e.tags ?? [],
    tags_kept_with_activity: e.tags_kept_with_activity ?? false,
    note: e.note ?? "",
    note_kept_with_activity: e.note_kept_with_activity ?? false,
    mirrored_at: mirroredAt,
  };
}

export function mirrorRowToEntry(row: MirrorRow): TimeEntry {
  const id = row.server_id ?? (row.activity_scoped_id > 0 ? -row.activity_scoped_id : -1);
  return {
    id,
    activity_id: row.activity_scoped_id,
    activity_name: row.activity_snapshot?.name ?? null,
    activity_icon: row.activity_snapshot?.icon ?? null,
    activity_icon_color: row.activity_snapshot?.icon_color ?? null,
    start_time: row.start_time,
    end_time: null,
    duration: null,
    is_active: true,
    tags: row.tags ?? [],
    tags_kept_with_activity: row.tags_kept_with_activity ?? false,
    note: row.note ?? "",
    note_kept_with_activity: row.note_kept_with_activity ?? false,
    today_start_time: row.today_start_time ?? null,
    created_at: row.start_time,
    updated_at: row.mirrored_at,
  };
}

export type OfflineStartDecision = "continue" | "fold" | "split";

export function decideOfflineStart(
  previous: { activity_scoped_id: number; server_id: number | null; start_time: string } | null | undefined,
  activityId: number,
  nowMs: number,
  minimumMs: number = MIN_ENTRY_MS,
): OfflineStartDecision {
  if (!previous) return "split";
  if (previous.activity_scoped_id === activityId) return "continue";
  if (previous.server_id == null && nowMs - Date.parse(previous.start_time) < minimumMs) return "fold";
  return "split";
}

export interface EntryDetails {
  note: string;
  noteKept: boolean;
  tags: EntryTag[];
  tagsKept: boolean;
}

export function cleanDetails(details: EntryDetails) {
  const note = (details.note ?? "").trim();
  const tags = details.tags ?? [];
  return {
    note,
    noteKept: !!details.noteKept && note !== "",
    tags,
    tagsKept: !!details.tagsKept && tags.length > 0,
    tagIds: tags.map((t) => t.tag_id),
  };
}

let pageLockTail: Promise<unknown> = Promise.resolve();

/** One after another within this page: the fallback where the web view offers no shared lock. */
function withPageLock<T>(fn: () => Promise<T>): Promise<T> {
  const run = pageLockTail.then(fn);
  pageLockTail = run.then(
    () => undefined,
    () => undefined,
  );
  return run;
}

/**
 * Runs `fn` under a lock shared by every window of the origin, where the web view offers one, so that
 * two windows never interleave their read-modify-write of the shared segments and mirror; without
 * one, at least the tasks of this page (mirror writes, records, uploads) never interleave.
 */
export async function withOfflineLock<T>(fn: () => Promise<T>): Promise<T> {
  const locks = (globalThis as { navigator?: { locks?: LockManager } }).navigator?.locks;
  if (!locks || typeof locks.request !== "function") return withPageLock(fn);
  return locks.request("qn-offline", () => fn()) as Promise<T>;
}

export interface OfflineRecordDeps {
  db: OfflineStore;
  /** Refreshes the count of pending segments of a user. */
  refreshPending: (userId: UserId) => Promise<void> | void;
  lock?: <T>(fn: () => Promise<T>) => Promise<T>;
}

/** The service entries that pending segments continue or end. */
function pendingServerIds(segments: ReadonlyArray<OfflineSegment>): Set<number> {
  return new Set(segments.flatMap((s) => (s.server_id == null ? [] : [s.server_id])));
}

export function createOfflineRecord({ db, refreshPending, lock = withOfflineLock }: OfflineRecordDeps) {
  /** Per user, the service entries whose rows this page wrote into the mirror the last time it did. */
  const written = new Map<UserId, Set<number>>();

  async function pendingOfUser(userId: UserId): Promise<OfflineSegment[]> {
    const all = await db.listPendingSegments();
    return (all ?? []).filter((s) => s.status === "pending" && sameUser(s.user_id, userId));
  }

  async function pendingOpenSegments(userId: UserId): Promise<OfflineSegment[]> {
    return (await pendingOfUser(userId)).filter((s) => !s.end_time).sort(byStart);
  }

  async function allMirrorRows(): Promise<MirrorRow[]> {
    const list = await db.getMeta(MIRROR_KEY);
    if (Array.isArray(list)) return list as MirrorRow[];
    const single = (await db.getMeta(MIRROR_NEWEST_KEY)) as MirrorRow | null;
    return single && typeof single === "object" ? [single] : [];
  }

  async function mirrorOf(userId: UserId): Promise<MirrorRow[]> {
    return (await allMirrorRows()).filter((r) => sameUser(r.user_id, userId)).sort(byStart);
  }

  /** Replaces the rows of one user; the rows of other users stay as they are. */
  async function writeMirrorOf(userId: UserId, rows: MirrorRow[]): Promise<void> {
    const others = (await allMirrorRows()).filter((r) => !sameUser(r.user_id, userId));
    const list = [...others, ...rows].sort(byStart);
    if (list.length === 0) {
      await db.deleteMeta(MIRROR_KEY);
      await db.deleteMeta(MIRROR_NEWEST_KEY);
      return;
    }
    await db.setMeta(MIRROR_KEY, list);
    await db.setMeta(MIRROR_NEWEST_KEY, newest(list));
  }

  async function markOfflineSince(time: string): Promise<void> {
    const existing = await db.getMeta(OFFLINE_SINCE_KEY);
    if (existing == null) await db.setMeta(OFFLINE_SINCE_KEY, time);
  }

  /**
   * Gives every running service entry of the user's mirror a segment of its own, so an offline stop or
   * switch can close it. Rows made offline are skipped: their segment exists, or it was uploaded already
   * and must not be made again (it would count the same time twice). So is a row whose entry already has
   * a pending segment, open or closed: the entry was ended on this device (maybe by another window whose
   * stop this window's mirror copy does not know of yet), and a new open stretch from its old start would
   * bring it back as a second entry.
   */
  async function materialiseMirror(userId: UserId, known?: OfflineSegment[]): Promise<OfflineSegment[]> {
    const rows = await mirrorOf(userId);
    const pending = known ?? (await pendingOfUser(userId));
    const open = pending.filter((s) => !s.end_time).sort(byStart);
    const taken = pendingServerIds(pending);
    for (const row of rows) {
      if (row.server_id == null || taken.has(row.server_id)) continue;
      if (open.some((s) => s.activity_scoped_id === row.activity_scoped_id)) continue;
      const segment: OfflineSegment = {
        client_id: newSegmentId(),
        user_id: userId,
        activity_scoped_id: row.activity_scoped_id,
        activity_snapshot: row.activity_snapshot,
        start_time: row.start_time,
        end_time: null,
        status: "pending",
        server_id: row.server_id,
        origin: "local",
      };
      await db.putSegment(segment);
      taken.add(row.server_id);
      open.push(segment);
    }
    return open.sort(byStart);
  }

  async function closeSegment(segment: OfflineSegment, nowMs: number): Promise<void> {
    await db.putSegment({ ...segment, end_time: endAt(segment, nowMs) });
  }

  function localRow(
    userId: UserId,
    activityId: number,
    snapshot: ActivitySnapshot,
    start: string,
    nowMs: number,
    from?: Partial<MirrorRow>,
  ): MirrorRow {
    return {
      user_id: userId,
      server_id: null,
      activity_scoped_id: activityId,
      activity_snapshot: snapshot,
      start_time: start,
      today_start_time: null,
      origin: "local",
      tags: from?.tags ?? [],
      tags_kept_with_activity: from?.tags_kept_with_activity ?? false,
      note: from?.note ?? "",
      note_kept_with_activity: from?.note_kept_with_activity ?? false,
      mirrored_at: iso(nowMs),
    };
  }

  async function recordStart(
    activityId: number,
    snapshot: ActivitySnapshot,
    userId: UserId,
    opts: { alone?: boolean; from?: number | null },
    nowMs: number,
  ): Promise<TimeEntry> {
    const alone = opts.alone ?? true;
    const from = opts.from ?? null;
    const c = from ?? activityId;
    const now = iso(nowMs);
    // one read of the pending segments of the user for the whole record (it materialises the mirror once at most)
    const pending = await pendingOfUser(userId);
    let open = pending.filter((s) => !s.end_time).sort(byStart);
    let rows = await mirrorOf(userId);
    let previous =
      open.find((s) => s.activity_scoped_id === c) ??
      (from == null ? newest(open) : undefined) ??
      rows.find((r) => r.activity_scoped_id === c) ??
      (from == null ? newest(rows) : undefined);
    let decision = decideOfflineStart(previous, activityId, nowMs);
    // A switch beside the others to an activity that already runs keeps that stretch and only ends the
    // one left, as the service does; a second open stretch of the activity would outlive its stop.
    const runningTarget =
      !alone && from != null && from !== activityId
        ? (open.find((s) => s.activity_scoped_id === activityId) ?? rows.find((r) => r.activity_scoped_id === activityId))
        : undefined;
    if (runningTarget) {
      const left = (await materialiseMirror(userId, pending)).find((s) => s.activity_scoped_id === from);
      if (left) {
        await closeSegment(left, nowMs);
        await markOfflineSince(now);
      }
      rows = rows.filter((r) => r.activity_scoped_id !== from);
      previous = runningTarget;
      decision = "continue";
    }

    if (decision === "continue" && previous) {
      const mirrorOfA = rows.find((r) => r.activity_scoped_id === activityId);
      const seg = previous as Partial<OfflineSegment>;
      const kept: MirrorRow = mirrorOfA
        ? { ...mirrorOfA, mirrored_at: now }
        : {
            ...localRow(userId, activityId, seg.activity_snapshot ?? snapshot, previous.start_time, nowMs, {
              note: seg.note,
              note_kept_with_activity: seg.note_kept_with_activity,
              tags_kept_with_activity: seg.tags_kept_with_activity,
            }),
            server_id: previous.server_id,
            origin: (seg.origin as MirrorRow["origin"]) ?? "local",
          };
      if (alone) {
        // Alone, the activity replaces everything else that runs: close the others too, so the record
        // agrees with what the window shows.
        const othersRun =
          open.some((s) => s.activity_scoped_id !== activityId) ||
          rows.some((r) => r.activity_scoped_id !== activityId);
        if (othersRun) {
          for (const s of await materialiseMirror(userId, pending)) {
            if (s.activity_scoped_id !== activityId) await closeSegment(s, nowMs);
          }
          await markOfflineSince(now);
        }
        await writeMirrorOf(userId, [kept]);
      } else {
        await writeMirrorOf(userId, [...rows.filter((r) => r.activity_scoped_id !== activityId), kept]);
      }
      await refreshPending(userId);
      return mirrorRowToEntry(kept);
    }

    if (!alone) {
      const running = new Set<number>([
        ...open.map((s) => s.activity_scoped_id),
        ...rows.map((r) => r.activity_scoped_id),
      ]);
      if (from != null) running.delete(from);
      if (!running.has(activityId) && running.size >= trackingLimits.parallelLimit) {
        throw new ParallelLimitError(trackingLimits.parallelLimit);
      }
    }

    open = await materialiseMirror(userId, pending);
    const g = alone ? newest(open) : open.find((s) => s.activity_scoped_id === c);

    if (decision === "fold" && g) {
      await db.putSegment({ ...g, activity_scoped_id: activityId, activity_snapshot: snapshot });
      if (alone) {
        for (const s of open) if (s.client_id !== g.client_id) await closeSegment(s, nowMs);
      }
      const row = localRow(userId, activityId, snapshot, g.start_time, nowMs);
      await writeMirrorOf(
        userId,
        alone ? [row] : [...rows.filter((r) => r.activity_scoped_id !== c && r.activity_scoped_id !== activityId), row],
      );
      await markOfflineSince(g.start_time);
      await refreshPending(userId);
      return mirrorRowToEntry(row);
    }

    if (alone) {
      for (const s of open) await closeSegment(s, nowMs);
    } else if (from != null && g) {
      await closeSegment(g, nowMs);
    }
    await db.putSegment({
      client_id: newSegmentId(),
      user_id: userId,
      activity_scoped_id: activityId,
      activity_snapshot: snapshot,
      start_time: now,
      end_time: null,
      status: "pending",
      server_id: null,
      origin: "local",
    });
    await markOfflineSince(now);
    const row = localRow(userId, activityId, snapshot, now, nowMs);
    await writeMirrorOf(
      userId,
      alone
        ? [row]
        : [...rows.filter((r) => r.activity_scoped_id !== activityId && r.activity_scoped_id !== from), row],
    );
    await refreshPending(userId);
    return mirrorRowToEntry(row);
  }

  async function recordStop(userId: UserId, activityId: number | null | undefined, nowMs: number): Promise<void> {
    const open = await materialiseMirror(userId);
    const target =
      activityId != null ? open.find((s) => s.activity_scoped_id === activityId) : newest(open);
    if (target) await closeSegment(target, nowMs);
    await markOfflineSince(iso(nowMs));
    const dropped = target?.activity_scoped_id ?? activityId ?? null;
    const rows = await mirrorOf(userId);
    await writeMirrorOf(userId, dropped == null ? [] : rows.filter((r) => r.activity_scoped_id !== dropped));
    await refreshPending(userId);
  }

  async function recordDetails(userId: UserId, activityId: number, details: EntryDetails): Promise<void> {
    const clean = cleanDetails(details);
    const open = await materialiseMirror(userId);
    const segment = open.find((s) => s.activity_scoped_id === activityId);
    if (segment) {
      await db.putSegment({
        ...segment,
        note: clean.note,
        note_kept_with_activity: clean.noteKept,
        tags: clean.tagIds,
        tags_kept_with_activity: clean.tagsKept,
      });
    }
    const rows = await mirrorOf(userId);
    await writeMirrorOf(
      userId,
      rows.map((r) =>
        r.activity_scoped_id === activityId
          ? {
              ...r,
              note: clean.note,
              note_kept_with_activity: clean.noteKept,
              tags: clean.tags,
              tags_kept_with_activity: clean.tagsKept,
            }
          : r,
      ),
    );
    await refreshPending(userId);
  }

  /**
   * The user's mirror rows from a running list. An authoritative list (read from the service just now)
   * replaces what the rows say; a window's own list is merged with what other windows wrote meanwhile:
   *
   * - an entry with a pending segment is the offline record's: its row is left as it is, never written
   *   back from a list that may predate the offline change;
   * - an entry this window wrote before whose row is gone was ended by another window: not written back;
   * - a row this window never wrote and its list does not hold was written by another window: kept.
   *
   * Rows of stretches begun offline stay while their open segment waits, so a reload still shows them.
   */
  async function rewriteMirrorFromService(
    entries: ReadonlyArray<TimeEntry>,
    userId: UserId,
    { authoritative = false }: { authoritative?: boolean } = {},
  ): Promise<void> {
    const nowIso = new Date().toISOString();
    const mine = new Map(
      entries.filter((e) => e.is_active === true && !e.end_time && e.id > 0).map((e) => [e.id, e] as const),
    );
    const pending = await pendingOfUser(userId);
    const held = pendingServerIds(pending);
    const current = await mirrorOf(userId);
    const currentIds = new Set(current.flatMap((r) => (r.server_id == null ? [] : [r.server_id])));
    const base = written.get(userId) ?? new Set<number>();
    const rows: MirrorRow[] = [];
    for (const row of current) {
      const id = row.server_id;
      if (id == null) continue;
      if (held.has(id)) rows.push(row);
      else if (!mine.has(id) && !authoritative && !base.has(id)) rows.push(row);
    }
    for (const [id, e] of mine) {
      if (held.has(id)) continue;
      if (!authoritative && base.has(id) && !currentIds.has(id)) continue;
      rows.push(serverRow(e, userId, nowIso));
    }
    const open = new Set(pending.filter((s) => !s.end_time).map((s) => s.activity_scoped_id));
    const served = new Set(rows.map((r) => r.activity_scoped_id));
    for (const row of current) {
      if (row.server_id == null && open.has(row.activity_scoped_id) && !served.has(row.activity_scoped_id)) rows.push(row);
    }
    await writeMirrorOf(userId, rows);
    // an entry the offline record holds keeps what this window knew of it
    const ids = new Set(rows.flatMap((r) => (r.server_id == null ? [] : [r.server_id])));
    written.set(userId, new Set([...mine.keys()].filter((id) => (held.has(id) ? base.has(id) : ids.has(id)))));
  }

  /**
   * Follows a change the service has just confirmed, inside the queue task that sent it, so that a
   * change recorded offline right after it (the next task) starts from what the service now runs.
   * `started`: the entry that runs now, alone (everything else stopped) or beside the others, after
   * leaving `left`; `stopped`: the activity stopped, or null for the service's current entry.
   */
  async function followService(
    userId: UserId,
    change: { started: TimeEntry | null; alone: boolean; left?: number | null } | { stopped: number | null },
  ): Promise<void> {
    const rows = await mirrorOf(userId);
    if ("stopped" in change) {
      const gone = change.stopped ?? newest(rows)?.activity_scoped_id;
      await writeMirrorOf(userId, rows.filter((r) => r.activity_scoped_id !== gone));
      return;
    }
    const e = change.started;
    if (!e || e.id <= 0 || e.end_time) return;
    const others = change.alone
      ? []
      : rows.filter((r) => r.activity_scoped_id !== e.activity_id && r.activity_scoped_id !== change.left);
    await writeMirrorOf(userId, [...others, serverRow(e, userId, new Date().toISOString())]);
  }

  /**
   * Mirrors the service's running entries of a user. Waits for the queue to drain and gives way to any
   * task queued meanwhile, so a copy of an older running list never overwrites an offline change.
   */
  async function writeRunningMirror(
    entries: ReadonlyArray<TimeEntry>,
    userId: UserId,
    queue: OperationQueue,
  ): Promise<void> {
    try {
      const known = entries.filter((e) => e.is_active === true && e.id > 0);
      if (known.length === 0 && entries.length > 0) return;
      const seen = queue.queued;
      await queue.drained();
      if (queue.queued !== seen) return;
      await lock(() => rewriteMirrorFromService(entries, userId));
    } catch {
      // the mirror is a convenience; a failed write leaves the older copy
    }
  }

  async function readRunningMirror(userId: UserId): Promise<MirrorRow[]> {
    try {
      return await mirrorOf(userId);
    } catch {
      return [];
    }
  }

  return {
    pendingOpenSegments,
    pendingOfUser,
    readRunningMirror,
    writeRunningMirror,
    materialiseMirror: (userId: UserId) => lock(async () => void (await materialiseMirror(userId))),
    /** Mirrors a running list just read from the service, whatever the windows wrote before. */
    adoptServiceList: (userId: UserId, entries: ReadonlyArray<TimeEntry>) =>
      lock(() => rewriteMirrorFromService(entries, userId, { authoritative: true })),
    followService: (userId: UserId, change: Parameters<typeof followService>[1]) =>
      lock(() => followService(userId, change)).catch(() => undefined),
    markOfflineSince,
    recordOfflineStart: (
      activityId: number,
      snapshot: ActivitySnapshot,
      userId: UserId,
      opts: { alone?: boolean; from?: number | null } = {},
      nowMs: number = Date.now(),
    ) => lock(() => recordStart(activityId, snapshot, userId, opts, nowMs)),
    recordOfflineStop: (userId: UserId, activityId?: number | null, nowMs: number = Date.now()) =>
      lock(() => recordStop(userId, activityId, nowMs)),
    recordOfflineDetails: (userId: UserId, activityId: number, details: EntryDetails) =>
      lock(() => recordDetails(userId, activityId, details)),
    /** For callers that already hold the offline lock. */
    unlocked: { rewriteMirrorFromService, writeMirrorOf, mirrorOf },
  };
}

export type OfflineRecord = ReturnType<typeof createOfflineRecord>;
