// The window's small indexed database "qn-offline": offline time segments and named values (offline
// markers, per-user mirrors of the catalog). It never rejects: every failure reads as an absent value.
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

/** Runs one request in its own transaction; null when anything on the way fails. */
async function run<T>(
  store: StoreName,
  mode: IDBTransactionMode,
  make: (s: IDBObjectStore) => IDBRequest,
): Promise<T | null> {
  const db = await openOnce();
  if (!db) return null;
  return new Promise<T | null>((resolve) => {
    try {
      const tx = db.transaction(store, mode);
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

interface MetaRecord {
  key: string;
  value: unknown;
}

export const offlineDb = {
  async getMeta<T = unknown>(key: string): Promise<T | null> {
    const record = await run<MetaRecord>(metaStore, "readonly", (s) => s.get(key));
    return record ? ((record.value ?? null) as T | null) : null;
  },
  async setMeta(key: string, value: unknown): Promise<void> {
    await run(metaStore, "readwrite", (s) => s.put({ key, value } satisfies MetaRecord));
  },
  async deleteMeta(key: string): Promise<void> {
    await run(metaStore, "readwrite", (s) => s.delete(key));
  },
  async putSegment(segment: OfflineSegment): Promise<void> {
    await run(segmentStore, "readwrite", (s) => s.put(segment));
  },
  async listSegments(): Promise<OfflineSegment[]> {
    return (await run<OfflineSegment[]>(segmentStore, "readonly", (s) => s.getAll())) ?? [];
  },
  async listPendingSegments(): Promise<OfflineSegment[]> {
    return (
      (await run<OfflineSegment[]>(segmentStore, "readonly", (s) => s.index("status").getAll("pending"))) ?? []
    );
  },
  async deleteSegment(clientId: string): Promise<void> {
    await run(segmentStore, "readwrite", (s) => s.delete(clientId));
  },
  async clearSegments(): Promise<void> {
    await run(segmentStore, "readwrite", (s) => s.clear());
  },
  async clearMeta(): Promise<void> {
    await run(metaStore, "readwrite", (s) => s.clear());
  },
};
