// The window's small indexed database "qn-offline": offline time segments and named values (offline
// markers, per-user mirrors of the catalog). Reads never reject: every failure reads as an absent value.
// Writes settle when their transaction has committed and reject when it did not.
import type { OfflineSegment } from "../api/records";

export const offlineDbName = "qn-offline";
export const offlineDbVersion = 1;
export const segmentStore = "segments";
export const metaStore = "meta";

type StoreName = typeof segmentStore | typeof metaStore;

let opening: Promise<IDBDatabase | null> | null = null;

function openOnce(): Promise<IDBDatabase | null> {
  if (opening) return opening;
  opening = new Promise<IDBDatabase | null>((resolve) => {
    try {
      if (typeof indexedDB === "undefined" || !indexedDB) {
        resolve(null);
        return;
      }
      let blocked = false;
      const req = indexedDB.open(offlineDbName, offlineDbVersion);
      req.onupgradeneeded = () => {
        const db = req.result;
        if (!db.objectStoreNames.contains(segmentStore)) {
          const segments = db.createObjectStore(segmentStore, { keyPath: "client_id" });
          segments.createIndex("status", "status", { unique: false });
          segments.createIndex("start_time", "start_time", { unique: false });
        }
        if (!db.objectStoreNames.contains(metaStore)) {
          db.createObjectStore(metaStore, { keyPath: "key" });
        }
      };
      req.onsuccess = () => {
        const db = req.result;
        if (blocked) {
          // This page already settled without the database; do not hold it open.
          db.close();
          return;
        }
        // Another page asking for a newer version must not be held up by this one.
        db.onversionchange = () => db.close();
        resolve(db);
      };
      req.onerror = () => resolve(null);
      req.onblocked = () => {
        blocked = true;
        resolve(null);
      };
    } catch {
      resolve(null);
    }
  });
  return opening;
}

/** A write that the database did not commit: its transaction aborted (quota, another window) or failed. */
export class OfflineWriteError extends Error {
  readonly store: string;
  readonly cause?: unknown;
  constructor(store: string, cause?: unknown) {
    super("This change could not be saved on the device.");
    this.name = "OfflineWriteError";
    this.store = store;
    this.cause = cause;
  }
}

/** Runs one read in its own transaction; null when anything on the way fails. */
async function read<T>(store: StoreName, make: (s: IDBObjectStore) => IDBRequest): Promise<T | null> {
  const db = await openOnce();
  if (!db) return null;
  return new Promise<T | null>((resolve) => {
    try {
      const tx = db.transaction(store, "readonly");
      const req = make(tx.objectStore(store));
      req.onsuccess = () => resolve((req.result ?? null) as T | null);
      req.onerror = (event) => {
        event.preventDefault();
        resolve(null);
      };
      tx.onabort = () => resolve(null);
    } catch {
      resolve(null);
    }
  });
}

/**
 * Runs one write in its own transaction. It settles only once the transaction has committed, and fails
 * when it aborts or errs, so a caller never takes a lost write for a stored one. Without a database
 * (none in this web view, or the open failed) a write does nothing, as every read gives nothing.
 */
async function write(store: StoreName, make: (s: IDBObjectStore) => IDBRequest): Promise<void> {
  const db = await openOnce();
  if (!db) return;
  return new Promise<void>((resolve, reject) => {
    let tx: IDBTransaction;
    try {
      tx = db.transaction(store, "readwrite");
    } catch (error) {
      reject(new OfflineWriteError(store, error));
      return;
    }
    const fail = () => reject(new OfflineWriteError(store, tx.error));
    tx.oncomplete = () => resolve();
    tx.onabort = fail;
    tx.onerror = (event) => {
      // the transaction aborts after this; its abort event gives the answer
      event.preventDefault();
    };
    try {
      const req = make(tx.objectStore(store));
      req.onerror = (event) => {
        event.preventDefault();
        try {
          tx.abort();
        } catch {
          // already finished
        }
      };
    } catch (error) {
      try {
        tx.abort();
      } catch {
        // already finished
      }
      reject(new OfflineWriteError(store, error));
    }
  });
}

interface MetaRecord {
  key: string;
  value: unknown;
}

export const offlineDb = {
  async getMeta<T = unknown>(key: string): Promise<T | null> {
    const record = await read<MetaRecord>(metaStore, (s) => s.get(key));
    return record ? ((record.value ?? null) as T | null) : null;
  },
  async setMeta(key: string, value: unknown): Promise<void> {
    await write(metaStore, (s) => s.put({ key, value } satisfies MetaRecord));
  },
  async deleteMeta(key: string): Promise<void> {
    await write(metaStore, (s) => s.delete(key));
  },
  async putSegment(segment: OfflineSegment): Promise<void> {
    await write(segmentStore, (s) => s.put(segment));
  },
  async listSegments(): Promise<OfflineSegment[]> {
    return (await read<OfflineSegment[]>(segmentStore, (s) => s.getAll())) ?? [];
  },
  async listPendingSegments(): Promise<OfflineSegment[]> {
    return (
      (await read<OfflineSegment[]>(segmentStore, (s) => s.index("status").getAll("pending"))) ?? []
    );
  },
  async deleteSegment(clientId: string): Promise<void> {
    await write(segmentStore, (s) => s.delete(clientId));
  },
  async clearSegments(): Promise<void> {
    await write(segmentStore, (s) => s.clear());
  },
  async clearMeta(): Promise<void> {
    await write(metaStore, (s) => s.clear());
  },
};
