// The tracking engine of a window, assembled from its parts: one operation queue, one offline record,
// one upload, one sync status and one suggestion cache per page.
import { apiClient } from "@/foundation/api/client";
import { ConnectivityState } from "@/foundation/connectivity";
import { offlineDb } from "@/foundation/offline/offlineDb";
import { TokenStore } from "@/foundation/session/tokenStore";
import { createOfflineRecord, withOfflineLock, type OfflineStore } from "./offlineRecord";
import { createOfflineSyncStatus, useSyncStatusOf, type OfflineSyncSnapshot } from "./offlineSyncStatus";
import { createOfflineUploader, type UploadApi } from "./offlineUpload";
import { createOperationQueue } from "./operationQueue";
import { createSuggestions, type SuggestionsApi } from "./suggestions";
import { createTrackingOperations, type Connectivity, type OperationsApi } from "./trackingOperations";
import { createInFlight } from "./inFlight";
import type { TimeEntry, UserId } from "./types";

export interface EngineApi extends OperationsApi, UploadApi, SuggestionsApi {
  getCurrentTracking(): Promise<TimeEntry | null>;
  deleteTimeEntry(id: number): Promise<void>;
  getWebSocketURL(): string;
}

export interface EngineDeps {
  api: EngineApi;
  db: OfflineStore;
  connectivity: Connectivity;
  /** The user of the stored session requests go out under; absent in tests that have one user. */
  sessionUser?: () => UserId;
  lock?: <T>(fn: () => Promise<T>) => Promise<T>;
  setTimer?: (fn: () => void, ms: number) => unknown;
  clearTimer?: (handle: unknown) => void;
}

export function createTrackingEngine(deps: EngineDeps) {
  const { api, db, connectivity } = deps;
  const lock = deps.lock ?? withOfflineLock;
  /** Whether requests now go out under this user's session (another window may have signed in someone else). */
  const sessionIs = (userId: UserId) => !deps.sessionUser || (deps.sessionUser() ?? null) === (userId ?? null);
  const queue = createOperationQueue();
  const status = createOfflineSyncStatus(() => db.listPendingSegments());
  const record = createOfflineRecord({ db, refreshPending: (u) => status.refreshPending(u), lock });
  const uploader = createOfflineUploader({
    api,
    db,
    record,
    queue,
    status,
    isOnline: () => connectivity.isOnline(),
    sessionIs,
    lock,
    setTimer: deps.setTimer,
    clearTimer: deps.clearTimer,
  });
  const inFlight = createInFlight({ db, lock });
  const ops = createTrackingOperations({ api, connectivity, queue, record, uploader, inFlight, sessionIs });
  const suggestions = createSuggestions(api);
  return { api, connectivity, queue, status, record, uploader, inFlight, ops, suggestions, sessionIs };
}

export type TrackingEngine = ReturnType<typeof createTrackingEngine>;

let pageEngine: TrackingEngine | null = null;

/** The user of the session stored on the device, whose token every request of every window carries. */
function storedSessionUser(): UserId {
  if (!TokenStore.getAccessToken()) return null;
  try {
    const id = TokenStore.getUser()?.id;
    return typeof id === "number" ? id : null;
  } catch {
    return null;
  }
}

/** The engine of this page, wired to the API client, the offline database and the connectivity state. */
export function trackingEngine(): TrackingEngine {
  if (!pageEngine) {
    pageEngine = createTrackingEngine({
      api: apiClient,
      db: offlineDb,
      connectivity: ConnectivityState,
      sessionUser: storedSessionUser,
    });
  }
  return pageEngine;
}

// The page's operations under the names the rest of the program uses.
export const startOrRecord: TrackingEngine["ops"]["startOrRecord"] = (...args) => trackingEngine().ops.startOrRecord(...args);
export const switchOrRecord: TrackingEngine["ops"]["switchOrRecord"] = (...args) => trackingEngine().ops.switchOrRecord(...args);
export const stopOrRecord: TrackingEngine["ops"]["stopOrRecord"] = (...args) => trackingEngine().ops.stopOrRecord(...args);
export const updateDetailsOrRecord: TrackingEngine["ops"]["updateDetailsOrRecord"] = (...args) =>
  trackingEngine().ops.updateDetailsOrRecord(...args);
export const syncOfflineSegments: TrackingEngine["uploader"]["syncOfflineSegments"] = (userId) =>
  trackingEngine().uploader.syncOfflineSegments(userId);
export const readRunningMirror: TrackingEngine["record"]["readRunningMirror"] = (userId) =>
  trackingEngine().record.readRunningMirror(userId);
export const writeRunningMirror = (entries: ReadonlyArray<TimeEntry>, userId: number | null) =>
  trackingEngine().record.writeRunningMirror(entries, userId, trackingEngine().queue);
export const pendingOpenSegments: TrackingEngine["record"]["pendingOpenSegments"] = (userId) =>
  trackingEngine().record.pendingOpenSegments(userId);

/** The page's offline sync status store. */
export const offlineSyncStatus = {
  get: () => trackingEngine().status.get(),
  subscribe: (listener: () => void) => trackingEngine().status.subscribe(listener),
  refreshPending: (userId: number | null) => trackingEngine().status.refreshPending(userId),
};

/** The page's sync status; all zero where no page exists (prerender). */
export function useOfflineSyncStatus(): OfflineSyncSnapshot {
  return useSyncStatusOf(typeof window === "undefined" ? null : trackingEngine().status);
}

export const loadRecent = () => trackingEngine().suggestions.loadRecent();
export const loadAroundNow = () => trackingEngine().suggestions.loadAroundNow();
export const loadNextAfter = (activityId: number) => trackingEngine().suggestions.loadNextAfter(activityId);
export const cachedRecent = () => trackingEngine().suggestions.cachedRecent();
export const cachedAroundNow = () => trackingEngine().suggestions.cachedAroundNow();
export const cachedNextAfter = (activityId: number | null | undefined) => trackingEngine().suggestions.cachedNextAfter(activityId);
export const prefetchSuggestions = (activityId: number | null | undefined) =>
  trackingEngine().suggestions.prefetchSuggestions(activityId);
