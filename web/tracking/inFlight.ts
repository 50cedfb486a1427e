// Changes on their way to the service. Every start, switch and stop is written down on the device, with
// the time of its tap, before its request goes out, and crossed out once its outcome is known (the
// answer, a read of the running list, or an offline record). What is still written down when a page
// starts was cut off by a reload or by the program's end; the page takes it over and settles it before
// anything else, so a stop tapped just before the end still ends the entry at the tap.
import type { OfflineStore } from "./offlineRecord";
import { newSegmentId } from "./offlineRecord";
import type { ActivitySnapshot, TimeEntry, UserId } from "./types";

export const IN_FLIGHT_KEY = "inFlightChanges";

export interface InFlightChange {
  id: string;
  user_id: UserId;
  kind: "start" | "switch" | "stop";
  /** The activity started or switched to, or stopped (null: the service's current entry). */
  activity_id: number | null;
  /** A switch's activity to leave; null: everything else. */
  from_activity_id: number | null;
  /** A start without parallel tracking replaces everything else. */
  alone: boolean;
  snapshot: ActivitySnapshot | null;
  /** The tap, as ISO text. */
  at: string;
  /** The page that sends it. */
  page: string;
}

export type ChangeRequest = Omit<InFlightChange, "id" | "page">;

const runs = (list: ReadonlyArray<TimeEntry>, activityId: number) =>
  list.find((e) => e.activity_id === activityId && !e.end_time && e.is_active !== false);

/**
 * Whether a running list shows the change applied: the entry that runs for a start or switch, true for
 * a stop (what no longer runs counts as stopped), null when the list does not show it.
 */
export function changeApplied(change: ChangeRequest, running: ReadonlyArray<TimeEntry>): TimeEntry | true | null {
  const a = change.activity_id;
  if (change.kind === "stop") {
    if (a != null) return runs(running, a) ? null : true;
    return running.some((e) => !e.end_time) ? null : true;
  }
  if (a == null) return null;
  const target = runs(running, a);
  if (!target) return null;
  if (change.kind === "switch") {
    const from = change.from_activity_id;
    const leftRuns = from != null ? !!runs(running, from) : running.some((e) => e.activity_id !== a && !e.end_time);
    if (leftRuns) return null;
  }
  return target;
}

interface LockManagerLike {
  request(name: string, callback: () => Promise<unknown>): Promise<unknown>;
  query?: () => Promise<{ held?: { name?: string }[] }>;
}

const pageLockPrefix = "qn-page:";

function lockManager(): LockManagerLike | null {
  const locks = (globalThis as { navigator?: { locks?: LockManagerLike } }).navigator?.locks;
  return locks && typeof locks.request === "function" ? locks : null;
}

/**
 * This page's id, and a lock under it held for the page's life, so another page can tell whether the
 * page that wrote a change down is still there (its request may still be under way) or has gone.
 */
function pageIdentity(): { id: string; alive: () => Promise<Set<string> | null> } {
  const id = newSegmentId();
  const locks = lockManager();
  if (locks) void locks.request(pageLockPrefix + id, () => new Promise(() => undefined)).catch(() => undefined);
  return {
    id,
    async alive() {
      if (!locks?.query) return null;
      try {
        const { held = [] } = await locks.query();
        return new Set(held.flatMap((l) => (l.name?.startsWith(pageLockPrefix) ? [l.name.slice(pageLockPrefix.length)] : [])));
      } catch {
        return null;
      }
    },
  };
}

export interface InFlightDeps {
  db: OfflineStore;
  lock: <T>(fn: () => Promise<T>) => Promise<T>;
}

export function createInFlight({ db, lock }: InFlightDeps) {
  const page = pageIdentity();

  async function read(): Promise<InFlightChange[]> {
    const list = await db.getMeta(IN_FLIGHT_KEY);
    return Array.isArray(list) ? (list as InFlightChange[]) : [];
  }

  async function store(list: InFlightChange[]): Promise<void> {
    if (list.length === 0) await db.deleteMeta(IN_FLIGHT_KEY);
    else await db.setMeta(IN_FLIGHT_KEY, list);
  }

  return {
    pageId: page.id,

    /** Writes the change down before it is sent; its id, or null when the device could not keep it. */
    async add(change: ChangeRequest): Promise<string | null> {
      const written: InFlightChange = { ...change, id: newSegmentId(), page: page.id };
      try {
        await lock(async () => store([...(await read()), written]));
        return written.id;
      } catch (failure) {
        // The request still goes out; only the cover against an abrupt end is missing.
        console.warn("TimeTracking: Could not note the change on the device", failure);
        return null;
      }
    },

    /** Crosses a change out; a failure leaves it for the next start, which finds it settled. */
    async clear(id: string | null): Promise<void> {
      if (id === null) return;
      try {
        await lock(async () => {
          const list = await read();
          if (list.some((c) => c.id === id)) await store(list.filter((c) => c.id !== id));
        });
      } catch {
        // settled anyway
      }
    },

    /**
     * Takes over the changes that pages which are gone left behind, oldest tap first. They stay written
     * down, now under this page, until each is settled and cleared.
     */
    async claimLeftovers(): Promise<InFlightChange[]> {
      const alive = await page.alive();
      try {
        return await lock(async () => {
          const list = await read();
          const orphaned = list.filter((c) => c.page !== page.id && !(alive?.has(c.page) ?? false));
          if (orphaned.length === 0) return [];
          const ids = new Set(orphaned.map((c) => c.id));
          await store(list.map((c) => (ids.has(c.id) ? { ...c, page: page.id } : c)));
          return orphaned
            .map((c) => ({ ...c, page: page.id }))
            .sort((a, b) => Date.parse(a.at) - Date.parse(b.at));
        });
      } catch {
        return [];
      }
    },
  };
}

export type InFlightStore = ReturnType<typeof createInFlight>;
