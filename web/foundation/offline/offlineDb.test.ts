import { IDBDatabase as FakeDatabase, IDBFactory, IDBObjectStore as FakeObjectStore } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { OfflineSegment } from "../api/records";

// Each test is a fresh page (the database is opened once per page) over a fresh browser profile.
beforeEach(() => {
  vi.stubGlobal("indexedDB", new IDBFactory());
  vi.resetModules();
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const load = async () => (await import("./offlineDb")).offlineDb;

function segment(id: string, status: string, start: string): OfflineSegment {
  return {
    client_id: id,
    user_id: 1,
    activity_scoped_id: 5,
    activity_snapshot: { name: "Work", icon: null, icon_color: null },
    start_time: start,
    end_time: null,
    status,
    server_id: null,
    origin: "local",
  };
}

function openRaw(version?: number): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const req = version === undefined ? indexedDB.open("qn-offline") : indexedDB.open("qn-offline", version);
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

describe("offline database", () => {
  it("creates version 1 with its stores and indexes from nothing", async () => {
    const db = await load();
    await db.setMeta("offlineSince", "2025-05-10T10:00:00.000Z");
    const raw = await openRaw();
    expect(raw.version).toBe(1);
    expect([...raw.objectStoreNames].sort()).toEqual(["meta", "segments"]);
    const tx = raw.transaction(["segments", "meta"]);
    const segments = tx.objectStore("segments");
    expect(segments.keyPath).toBe("client_id");
    expect([...segments.indexNames].sort()).toEqual(["start_time", "status"]);
    expect(segments.index("status").keyPath).toBe("status");
    expect(segments.index("status").unique).toBe(false);
    expect(segments.index("start_time").keyPath).toBe("start_time");
    expect(segments.index("start_time").unique).toBe(false);
    expect(tx.objectStore("meta").keyPath).toBe("key");
    raw.close();
  });

  it("keeps what an existing version 1 holds", async () => {
    const first = await load();
    await first.putSegment(segment("a", "pending", "2025-05-10T08:00:00Z"));
    await first.setMeta("activeSegments", [{ id: 1 }]);
    vi.resetModules(); // the page reloads
    const again = await load();
    expect(await again.getMeta("activeSegments")).toEqual([{ id: 1 }]);
    expect((await again.listSegments()).map((s) => s.client_id)).toEqual(["a"]);
  });

  it("lists only pending segments and replaces by client id", async () => {
    const db = await load();
    await db.putSegment(segment("a", "pending", "2025-05-10T08:00:00Z"));
    await db.putSegment(segment("b", "settled", "2025-05-10T09:00:00Z"));
    await db.putSegment({ ...segment("c", "pending", "2025-05-10T10:00:00Z"), end_time: "2025-05-10T11:00:00Z" });
    await db.putSegment({ ...segment("a", "pending", "2025-05-10T08:00:00Z"), note: "edited" });
    const pending = await db.listPendingSegments();
    expect(pending.map((s) => s.client_id).sort()).toEqual(["a", "c"]);
    expect(pending.find((s) => s.client_id === "a")?.note).toBe("edited");
    await db.deleteSegment("a");
    expect((await db.listSegments()).map((s) => s.client_id).sort()).toEqual(["b", "c"]);
    await db.clearSegments();
    expect(await db.listSegments()).toEqual([]);
  });

  it("reads absent or deleted values as null", async () => {
    const db = await load();
    expect(await db.getMeta("nothing")).toBeNull();
    await db.setMeta("k", { a: 1 });
    await db.deleteMeta("k");
    expect(await db.getMeta("k")).toBeNull();
    await db.setMeta("k2", 0);
    await db.clearMeta();
    expect(await db.getMeta("k2")).toBeNull();
  });

  it("works without a database after a blocked open: reads give null, writes are dropped", async () => {
    const open = vi.fn(() => {
      const req = {} as IDBOpenDBRequest;
      setTimeout(() => req.onblocked?.call(req, new Event("blocked") as IDBVersionChangeEvent));
      return req;
    });
    vi.stubGlobal("indexedDB", { open });
    const db = await load();
    await expect(db.setMeta("k", 1)).resolves.toBeUndefined();
    expect(await db.getMeta("k")).toBeNull();
    expect(await db.listPendingSegments()).toEqual([]);
    // the failed open is not tried again on this page
    expect(open).toHaveBeenCalledTimes(1);
  });

  it("works without a database when the web view has none or opening throws", async () => {
    vi.stubGlobal("indexedDB", undefined);
    expect(await (await load()).listSegments()).toEqual([]);
    vi.resetModules();
    vi.stubGlobal("indexedDB", {
      open: () => {
        throw new Error("SecurityError");
      },
    });
    const db = await load();
    await db.putSegment(segment("a", "pending", "x"));
    expect(await db.getMeta("x")).toBeNull();
  });

  it("gives up a database that a newer version holds, without rejecting", async () => {
    const newer = await openRaw(2);
    newer.close();
    const db = await load();
    expect(await db.getMeta("k")).toBeNull();
  });
});

describe("offline database writes", () => {
  it("settle only once their transaction has committed", async () => {
    const db = await load();
    const committed: string[] = [];
    const transaction = FakeDatabase.prototype.transaction;
    vi.spyOn(FakeDatabase.prototype, "transaction").mockImplementation(function (this: IDBDatabase, ...args) {
      const tx = transaction.apply(this, args as Parameters<typeof transaction>);
      tx.addEventListener("complete", () => committed.push(String(args[0])));
      return tx;
    });
    await db.setMeta("offlineSince", "2025-05-10T10:00:00.000Z");
    expect(committed).toEqual(["meta"]);
    await db.putSegment(segment("a", "pending", "2025-05-10T08:00:00Z"));
    expect(committed).toEqual(["meta", "segments"]);
  });

  // A request can succeed and its transaction still abort (quota at commit, another window closing the
  // database): the write must fail and leave what was stored before.
  it.each([
    {
      name: "the transaction aborts after the request succeeded",
      break: () => {
        const put = FakeObjectStore.prototype.put;
        vi.spyOn(FakeObjectStore.prototype, "put").mockImplementation(function (this: IDBObjectStore, ...args) {
          const req = put.apply(this, args as Parameters<typeof put>);
          req.addEventListener("success", () => this.transaction.abort());
          return req;
        });
      },
    },
    {
      name: "the request fails",
      break: () => {
        vi.spyOn(FakeObjectStore.prototype, "put").mockImplementation(function (this: IDBObjectStore) {
          // what a store does with a record it cannot take: a request that errs
          return this.add({ key: "offlineSince", value: "twice" });
        });
      },
    },
    {
      name: "the database was closed under the page",
      break: () => {
        vi.spyOn(FakeDatabase.prototype, "transaction").mockImplementation(() => {
          throw new DOMException("The database connection is closing.", "InvalidStateError");
        });
      },
    },
  ])("fail when $name, and keep the earlier value", async ({ break: breakIt }) => {
    const db = await load();
    await db.setMeta("offlineSince", "earlier");
    breakIt();
    await expect(db.setMeta("offlineSince", "later")).rejects.toMatchObject({ name: "OfflineWriteError" });
    vi.restoreAllMocks();
    expect(await db.getMeta("offlineSince")).toBe("earlier");
  });
});
