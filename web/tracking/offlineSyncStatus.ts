// How many offline segments of the signed-in user wait for upload, and how the last upload went.
import { useSyncExternalStore } from "react";
import type { OfflineSegment, UserId } from "./types";

export interface OfflineSyncSnapshot {
  pending: number;
  syncing: boolean;
  lastSyncedCount: number;
  lastSyncedAt: number;
}

export const EMPTY_SYNC_STATUS: OfflineSyncSnapshot = Object.freeze({
  pending: 0,
  syncing: false,
  lastSyncedCount: 0,
  lastSyncedAt: 0,
});

export interface OfflineSyncStatus {
  get(): OfflineSyncSnapshot;
  subscribe(listener: () => void): () => void;
  setSyncing(syncing: boolean): void;
  recordUpload(count: number, at: number): void;
  refreshPending(userId: UserId): Promise<void>;
}

export function createOfflineSyncStatus(
  listPendingSegments: () => Promise<OfflineSegment[] | null | undefined>,
): OfflineSyncStatus {
  let snapshot = EMPTY_SYNC_STATUS;
  const listeners = new Set<() => void>();
  function update(changes: Partial<OfflineSyncSnapshot>) {
    const next = { ...snapshot, ...changes };
    if (
      next.pending === snapshot.pending &&
      next.syncing === snapshot.syncing &&
      next.lastSyncedCount === snapshot.lastSyncedCount &&
      next.lastSyncedAt === snapshot.lastSyncedAt
    ) {
      return;
    }
    snapshot = next;
    for (const listener of [...listeners]) listener();
  }
  return {
    get: () => snapshot,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    setSyncing: (syncing) => update({ syncing }),
    recordUpload: (count, at) => update({ lastSyncedCount: count, lastSyncedAt: at, syncing: false }),
    async refreshPending(userId) {
      let list: OfflineSegment[] | null | undefined;
      try {
        list = await listPendingSegments();
      } catch {
        return;
      }
      if (!Array.isArray(list)) return;
      update({
        pending: list.filter((s) => s.status === "pending" && (s.user_id ?? null) === (userId ?? null)).length,
      });
    },
  };
}

export function useSyncStatusOf(status: OfflineSyncStatus | null): OfflineSyncSnapshot {
  return useSyncExternalStore(
    status ? status.subscribe : noSubscribe,
    status ? status.get : emptySnapshot,
    emptySnapshot,
  );
}

const noSubscribe = () => () => {};
const emptySnapshot = () => EMPTY_SYNC_STATUS;
