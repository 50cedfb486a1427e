// The tracking engine's public face for the views, the tray and the settings pages.
export { TimeTrackingProvider, useTimeTracking } from "./TimeTrackingProvider";
export type { TimeTrackingValue, TrackingState, PomodoroMessageHandler } from "./TimeTrackingProvider";
export { trackingLimits } from "./trackingLimits";
export {
  activitySnapshot,
  applyEntryChange,
  hasRunningActivity,
  hasTemporaryEntry,
  normaliseRunning,
  removeRunning,
  runningEntryKey,
  temporaryEntryId,
  upsertRunning,
} from "./runningSet";
export { clampStart, elapsedSeconds, latestShownTime, laterOf, localMidnight, toEpochMs } from "./liveTime";
export { mirrorRowToEntry, newSegmentId, ParallelLimitError } from "./offlineRecord";
export type { EntryDetails, MirrorRow } from "./offlineRecord";
export { isNetworkFailure } from "./trackingOperations";
export {
  cachedAroundNow,
  cachedNextAfter,
  cachedRecent,
  loadAroundNow,
  loadNextAfter,
  loadRecent,
  offlineSyncStatus,
  pendingOpenSegments,
  prefetchSuggestions,
  readRunningMirror,
  startOrRecord,
  stopOrRecord,
  switchOrRecord,
  syncOfflineSegments,
  updateDetailsOrRecord,
  useOfflineSyncStatus,
  writeRunningMirror,
} from "./engine";
export { compareByName, orderSuggestions } from "./suggestions";
export { POMODORO_NUDGE_THRESHOLD, trackingStartCount } from "./pomodoroNudge";
export { setSupportSink } from "./realtimeSinks";
export type { SupportSink } from "./realtimeSinks";
export type { ChannelSubscriber, RealtimeMessage } from "./realtimeChannel";
