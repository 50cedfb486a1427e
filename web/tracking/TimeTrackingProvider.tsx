"use client";
// The running-session state of one window and the operations that change it. Every change applies at
// once, goes to the service (or the offline record) through the serial queue, and is rolled back when
// the service refuses. Answers that arrive out of order are screened by the echo guard and stop holds.
import {
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { apiClient, isSessionExpiredError } from "@/foundation/api/client";
import type { UserProfile } from "@/foundation/api/records";
import { useIsForceOffline, useIsOnline } from "@/foundation/connectivity";
import { localDateText } from "@/foundation/format";
import { useAuth } from "@/foundation/session/auth";
import { TokenStore } from "@/foundation/session/tokenStore";
import { dataStore } from "@/foundation/store/dataStore";
import { haptics } from "@/foundation/ui/haptics";
import { TimeTrackingContext, useTimeTracking } from "./contexts";
import { trackingEngine, type TrackingEngine } from "./engine";
import { secondsOfToday } from "./liveTime";
import { cleanDetails, mirrorRowToEntry, type EntryDetails } from "./offlineRecord";
import { overPending } from "./pendingOverlay";
import { useSyncStatusOf } from "./offlineSyncStatus";
import type { UploadResult } from "./offlineUpload";
import { countTrackingStart } from "./pomodoroNudge";
import { createRealtimeChannel, type ChannelSubscriber, type RealtimeMessage, type SocketFactory } from "./realtimeChannel";
import { supportSink } from "./realtimeSinks";
import {
  activitySnapshot,
  applyEntryChange,
  contradictsLocalChange,
  hasRunningActivity,
  normaliseRunning,
  removeRunning,
  sameRunningList,
  temporaryEntry,
  upsertRunning,
  type LocalChange,
} from "./runningSet";
import { createStopHolds } from "./stopHolds";
import type { TimeEntry } from "./types";

export const POLL_MS = 15000;
/** While the window is visible and nothing runs, the running list is still read now and then. */
export const IDLE_POLL_MS = 60000;
export const REREAD_AFTER_MS = 500;
export const STOP_HOLD_MS = 5000;

export interface TrackingState {
  runningEntries: TimeEntry[];
  currentEntry: TimeEntry | null;
  isLoading: boolean;
  error: string | null;
  isWebSocketConnected: boolean;
}

export type PomodoroMessageHandler = (message: RealtimeMessage) => void;

export interface TimeTrackingValue extends TrackingState {
  startTracking(activityId: number): Promise<void>;
  stopTracking(activityId?: number): Promise<void>;
  switchTracking(activityId: number, fromActivityId?: number): Promise<void>;
  deleteTimeEntry(id: number): Promise<void>;
  /**
   * Saves the note, tags and kept flags of a running entry (online, or into its offline segment) and
   * shows them on the running entry at once, so every view of this window agrees even offline.
   */
  saveEntryDetails(
    entry: Pick<TimeEntry, "id" | "activity_id" | "start_time">,
    details: EntryDetails,
    userId?: number | null,
  ): Promise<{ offline: boolean }>;
  refreshCurrentTracking(): Promise<void>;
  clearError(): void;
  refreshNotification(): void;
  wsSend(message: RealtimeMessage): boolean;
  /** The pomodoro engine puts its handler of the pomodoro messages here. */
  onPomodoroMessage: { current: PomodoroMessageHandler | null };
  subscribeToChannel(subscriber: ChannelSubscriber): () => void;
}

export { useTimeTracking };

/** What the provider needs of the data store. */
export type TrackingDataStore = Pick<
  typeof dataStore,
  | "getState"
  | "subscribe"
  | "invalidateDateCache"
  | "fetchActivities"
  | "fetchAreas"
  | "fetchTimeEntriesByDate"
  | "adoptMovedEntries"
  | "addTrackedTimeToActivity"
>;

export interface TrackingSession {
  user: UserProfile | null;
  isAuthenticated: boolean;
  isInitializing?: boolean;
  updateUser(user: UserProfile): void;
}

export interface TimeTrackingCoreProps {
  children: ReactNode;
  session: TrackingSession;
  engine: TrackingEngine;
  store: TrackingDataStore;
  /** Hooks' values passed in, so tests can drive them. */
  online: boolean;
  forceOffline: boolean;
  tokens?: { getAccessToken(): string | null; isTokenExpired(token: string): boolean };
  refreshToken?: () => Promise<boolean>;
  socketFactory?: () => SocketFactory | undefined;
}

const initialState: TrackingState = {
  runningEntries: [],
  currentEntry: null,
  isLoading: true,
  error: null,
  isWebSocketConnected: false,
};

const signedOutState: TrackingState = { ...initialState, isLoading: false };

const messageOf = (failure: unknown) => (failure instanceof Error && failure.message) || "";
const ignore = () => undefined;

/** Messages that say what the service did to running entries; the operation queue listens to them. */
const trackingMessages = new Set(["current_state", "tracking_started", "tracking_stopped", "tracking_switched"]);

const visibleNow = () => typeof document === "undefined" || document.visibilityState !== "hidden";
const onVisibility = (listener: () => void) => {
  if (typeof document === "undefined") return () => undefined;
  document.addEventListener("visibilitychange", listener);
  return () => document.removeEventListener("visibilitychange", listener);
};
function usePageVisible(): boolean {
  return useSyncExternalStore(onVisibility, visibleNow, () => true);
}

/** The provider as the root layout mounts it, inside the sign-in session. */
export function TimeTrackingProvider({ children }: { children: ReactNode }) {
  const auth = useAuth();
  const online = useIsOnline();
  const forceOffline = useIsForceOffline();
  const engine = useMemo(() => trackingEngine(), []);
  return (
    <TimeTrackingCore
      session={auth}
      engine={engine}
      store={dataStore}
      online={online}
      forceOffline={forceOffline}
      refreshToken={() => apiClient.refreshToken()}
    >
      {children}
    </TimeTrackingCore>
  );
}

export function TimeTrackingCore(props: TimeTrackingCoreProps) {
  const { children, session, engine, store, online, forceOffline } = props;
  const { api, ops, record, uploader, queue, status, suggestions, connectivity } = engine;
  const [state, setState] = useState<TrackingState>(initialState);
  const stateRef = useRef<TrackingState>(initialState);
  const sessionRef = useRef(session);
  sessionRef.current = session;
  const userId = session.isAuthenticated ? (session.user?.id ?? null) : null;
  const userIdRef = useRef<number | null>(userId);
  userIdRef.current = userId;
  const signedIn = session.isAuthenticated;
  const signedInRef = useRef(signedIn);
  signedInRef.current = signedIn;

  const lastLocalChange = useRef<LocalChange | null>(null);
  const counter = useRef(0);
  const [holds] = useState(createStopHolds);
  const loaded = useRef(false);
  const [loadedMark, setLoadedMark] = useState(0);
  const sessionGeneration = useRef(0);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  const onPomodoroMessage = useRef<PomodoroMessageHandler | null>(null);

  const apply = useCallback((change: (s: TrackingState) => TrackingState) => {
    const next = change(stateRef.current);
    if (next === stateRef.current) return;
    stateRef.current = next;
    setState(next);
  }, []);

  const parallel = () => sessionRef.current.user?.parallel_tracking_enabled === true;
  const stale = (answer: TimeEntry | ReadonlyArray<TimeEntry> | null | undefined) =>
    contradictsLocalChange(lastLocalChange.current, answer, Date.now());

  const later = useCallback((ms: number, fn: () => void) => {
    const handle = setTimeout(() => {
      timers.current.delete(handle);
      fn();
    }, ms);
    timers.current.add(handle);
  }, []);

  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const handle of pending) clearTimeout(handle);
      pending.clear();
    };
  }, []);

  const refreshStore = useCallback(() => {
    store.invalidateDateCache();
    store.fetchActivities(true).catch(ignore);
  }, [store]);

  /**
   * A list read from the service with the user's offline changes that wait for upload applied over it:
   * until they are uploaded, the service's list is older than what the user did on this device.
   */
  const overPendingOf = useCallback(
    async (listed: ReadonlyArray<TimeEntry | null>): Promise<TimeEntry[]> => {
      const user = userIdRef.current;
      const segments = await record.pendingOfUser(user);
      if (segments.length === 0) return listed.filter((e): e is TimeEntry => !!e);
      return overPending(listed, { segments, rows: await record.readRunningMirror(user) }, !parallel());
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [record],
  );

  /** Runs `fn` with a read of the running list (pending offline changes over it) unless the session changed meanwhile. */
  const readRunning = useCallback(
    async (fn: (running: TimeEntry[]) => void) => {
      const generation = sessionGeneration.current;
      const running = await api.getRunningSessions();
      const shown = await overPendingOf(Array.isArray(running) ? running : []);
      if (generation !== sessionGeneration.current || !signedInRef.current) return;
      // another window signed in someone else: this list is not this window's user's
      if (!engine.sessionIs(userIdRef.current)) return;
      fn(shown);
    },
    [api, engine, overPendingOf],
  );

  // --- operations --------------------------------------------------------------------------------

  const startTracking = useCallback(
    async (activityId: number) => {
      const tap = Date.now();
      const snapshot = stateRef.current.runningEntries;
      const snap = activitySnapshot(store.getState().activities, activityId);
      const n = ++counter.current;
      const alone = !parallel();
      lastLocalChange.current = { activityId, running: true, at: tap };
      apply((s) => ({ ...upsertRunning(s, temporaryEntry(activityId, snap, tap), alone), isLoading: false, error: null }));
      haptics.medium();
      try {
        const result = await ops.startOrRecord(activityId, snap, userIdRef.current, { alone }, tap);
        countTrackingStart(userIdRef.current);
        if (hasRunningActivity(stateRef.current, activityId)) {
          apply((s) => upsertRunning(s, result.entry, !parallel()));
        }
        if (!result.offline) {
          later(REREAD_AFTER_MS, () => {
            readRunning((running) => {
              if (!stale(running)) apply((s) => normaliseRunning(s, running));
            }).catch(ignore);
          });
        }
      } catch (failure) {
        if (isSessionExpiredError(failure)) return;
        const error = messageOf(failure) || "Failed to start tracking";
        if (counter.current === n) {
          apply((s) => ({ ...normaliseRunning(s, snapshot), isLoading: false, error }));
        } else {
          apply((s) => ({
            ...normaliseRunning(
              s,
              s.runningEntries.filter((e) => !(e.activity_id === activityId && e.id <= 0)),
            ),
            isLoading: false,
            error,
          }));
        }
        throw failure;
      }
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [apply, later, ops, readRunning, store],
  );

  const stopTracking = useCallback(
    async (activityId?: number) => {
      const tap = Date.now();
      const current = stateRef.current;
      const target = activityId ?? current.currentEntry?.activity_id ?? null;
      const snapshot = current.runningEntries;
      const n = ++counter.current;
      lastLocalChange.current = { activityId: target, running: false, at: tap };
      const token =
        target != null
          ? holds.begin(
              target,
              snapshot.filter((e) => e.activity_id === target).map((e) => e.id),
            )
          : null;
      apply((s) => ({
        ...(target != null ? removeRunning(s, { activityId: target }) : s),
        isLoading: false,
        error: null,
      }));
      haptics.success();
      try {
        // Named even when the caller gave none: a stop the service receives twice then stops only this.
        const result = await ops.stopOrRecord(userIdRef.current, target, tap);
        if (target != null && token != null) {
          if (result.offline) holds.release(target, token);
          else later(STOP_HOLD_MS, () => holds.release(target, token));
        }
      } catch (failure) {
        const held = target != null && token != null ? holds.release(target, token) : null;
        if (isSessionExpiredError(failure)) return;
        const error = messageOf(failure) || "Failed to stop tracking";
        if (counter.current === n && stateRef.current.runningEntries.length <= snapshot.length - 1) {
          apply((s) => ({ ...normaliseRunning(s, snapshot), isLoading: false, error }));
        }
        if (held) apply((s) => upsertRunning(s, held, !parallel()));
        throw failure;
      }
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [apply, holds, later, ops],
  );

  const switchTracking = useCallback(
    async (activityId: number, fromActivityId?: number) => {
      const tap = Date.now();
      const snapshot = stateRef.current.runningEntries;
      const snap = activitySnapshot(store.getState().activities, activityId);
      const shown = snapshot.find((e) => e.activity_id === activityId) ?? temporaryEntry(activityId, snap, tap);
      const n = ++counter.current;
      const from = fromActivityId ?? null;
      lastLocalChange.current = { activityId, running: true, at: tap };
      apply((s) => ({
        ...(from == null ? upsertRunning(s, shown, true) : upsertRunning(removeRunning(s, { activityId: from }), shown, false)),
        isLoading: false,
        error: null,
      }));
      haptics.medium();
      const currentIsTarget = () => {
        const cur = stateRef.current.currentEntry;
        return !cur || cur.activity_id === activityId;
      };
      try {
        const result = await ops.switchOrRecord(activityId, snap, userIdRef.current, from, tap);
        countTrackingStart(userIdRef.current);
        if (hasRunningActivity(stateRef.current, activityId) && currentIsTarget()) {
          apply((s) => upsertRunning(s, result.entry, from == null));
        }
        if (!result.offline) {
          later(REREAD_AFTER_MS, () => {
            const generation = sessionGeneration.current;
            api
              .getCurrentTracking()
              .then(async (answer) => {
                const [shown = null] = await overPendingOf(answer ? [answer] : []);
                if (generation !== sessionGeneration.current || !signedInRef.current) return;
                if (!currentIsTarget() || stale(shown)) return;
                apply((s) => ({ ...s, currentEntry: shown }));
              })
              .catch(ignore);
          });
        }
      } catch (failure) {
        if (isSessionExpiredError(failure)) return;
        const error = messageOf(failure) || "Failed to switch tracking";
        if (counter.current === n && currentIsTarget()) {
          apply((s) => ({ ...normaliseRunning(s, snapshot), isLoading: false, error }));
        }
        throw failure;
      }
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [api, apply, later, ops, overPendingOf, store],
  );

  const deleteTimeEntry = useCallback(
    async (id: number) => {
      try {
        await api.deleteTimeEntry(id);
        if (stateRef.current.currentEntry?.id === id) apply((s) => ({ ...s, currentEntry: null, error: null }));
      } catch (failure) {
        if (isSessionExpiredError(failure)) return;
        const error = messageOf(failure) || "Failed to delete time entry";
        apply((s) => ({ ...s, error }));
        throw failure;
      }
    },
    [api, apply],
  );

  const saveEntryDetails = useCallback<TimeTrackingValue["saveEntryDetails"]>(
    async (entry, details, userId) => {
      const result = await ops.updateDetailsOrRecord(
        entry.id,
        entry.activity_id,
        entry.start_time,
        details,
        userId === undefined ? userIdRef.current : userId,
      );
      const clean = cleanDetails(details);
      apply((s) => {
        const running = s.runningEntries.find((e) => e.id === entry.id);
        if (!running) return s;
        return applyEntryChange(
          s,
          {
            ...running,
            note: clean.note,
            note_kept_with_activity: clean.noteKept,
            tags: clean.tags,
            tags_kept_with_activity: clean.tagsKept,
          },
          null,
        );
      });
      return result;
    },
    [ops, apply],
  );

  const refreshCurrentTracking = useCallback(async () => {
    try {
      await readRunning((running) => {
        if (stale(running)) apply((s) => (s.error === null ? s : { ...s, error: null }));
        else apply((s) => ({ ...normaliseRunning(s, running), error: null }));
      });
    } catch (failure) {
      if (isSessionExpiredError(failure)) return;
      const error = messageOf(failure) || "Failed to refresh tracking state";
      apply((s) => ({ ...s, error }));
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [apply, readRunning]);

  const clearError = useCallback(() => apply((s) => (s.error === null ? s : { ...s, error: null })), [apply]);

  // --- realtime channel --------------------------------------------------------------------------

  const handleMessage = useCallback(
    (message: RealtimeMessage, shownOfState?: TimeEntry[]) => {
      const alone = !parallel();
      const m = message as Record<string, unknown>;
      const clearedIfChanged = (change: (s: TrackingState) => TrackingState) =>
        apply((s) => {
          const next = change(s);
          return next === s ? s : { ...next, error: null };
        });
      switch (message.type) {
        case "current_state": {
          const entry = (m.entry as TimeEntry | null) ?? null;
          // What the service reports, with the offline changes that wait for upload applied over it.
          const shown = shownOfState ?? (entry ? [entry] : []);
          if (stale(entry)) {
            apply((s) => ({ ...s, isLoading: false, error: null }));
          } else if (!alone) {
            apply((s) => {
              const kept = entry && !shown.some((e) => e.id === entry.id) ? removeRunning(s, { id: entry.id }) : s;
              return { ...shown.reduce((acc, e) => upsertRunning(acc, e, false), kept), isLoading: false, error: null };
            });
          } else {
            apply((s) => ({ ...normaliseRunning(s, shown), isLoading: false, error: null }));
          }
          break;
        }
        case "tracking_started": {
          const entry = m.entry as TimeEntry | null;
          if (holds.holds(entry)) {
            store.invalidateDateCache();
            break;
          }
          apply((s) => ({ ...upsertRunning(s, entry, alone), error: null }));
          refreshStore();
          break;
        }
        case "tracking_stopped": {
          const entry = m.entry as TimeEntry | null;
          if (entry) {
            holds.confirmActivity(entry.activity_id);
            apply((s) => ({ ...removeRunning(s, { id: entry.id, activityId: entry.activity_id }), error: null }));
            if (entry.end_time && entry.activity_id != null) {
              store.addTrackedTimeToActivity(entry.activity_id, secondsOfToday(entry.start_time, entry.end_time, Date.now()));
            }
          }
          refreshStore();
          break;
        }
        case "tracking_switched": {
          const old = (m.old_entry as TimeEntry | null) ?? null;
          const next = (m.new_entry as TimeEntry | null) ?? null;
          holds.confirmActivity(old?.activity_id);
          const held = holds.holds(next);
          apply((s) => {
            const without = old ? removeRunning(s, { id: old.id, activityId: old.activity_id }) : s;
            return { ...(held ? without : upsertRunning(without, next, alone)), error: null };
          });
          if (old?.end_time && old.activity_id != null) {
            store.addTrackedTimeToActivity(old.activity_id, secondsOfToday(old.start_time, old.end_time, Date.now()));
          }
          refreshStore();
          break;
        }
        case "entry_deleted": {
          const id = m.entry_id as number;
          holds.confirmEntry(id);
          if (stateRef.current.runningEntries.some((e) => e.id === id)) {
            apply((s) => ({ ...removeRunning(s, { id }), error: null }));
          }
          refreshStore();
          break;
        }
        case "entry_updated":
        case "entry_activity_replaced":
        case "entry_created":
          clearedIfChanged((s) => applyEntryChange(s, m.entry as TimeEntry, (m.merged_entry_ids as number[]) ?? null));
          refreshStore();
          break;
        case "entry_split": {
          const second = m.second_entry as TimeEntry | null;
          if (second?.is_active) apply((s) => ({ ...upsertRunning(s, second, alone), error: null }));
          refreshStore();
          break;
        }
        case "entries_adjusted":
          clearedIfChanged((s) =>
            applyEntryChange(
              applyEntryChange(s, m.entry as TimeEntry, (m.removed_entry_ids as number[]) ?? null),
              (m.adjacent_entry as TimeEntry | null) ?? null,
              null,
            ),
          );
          refreshStore();
          break;
        case "entries_updated": {
          const entries = Array.isArray(m.entries) ? (m.entries as TimeEntry[]) : [];
          clearedIfChanged((s) => entries.reduce((acc, e) => applyEntryChange(acc, e, null), s));
          store.adoptMovedEntries(entries);
          store.fetchActivities(true).catch(ignore);
          break;
        }
        case "profile_changed":
          if (m.user) sessionRef.current.updateUser(m.user as UserProfile);
          break;
        case "structure_changed":
          if (m.what === "categories") store.fetchAreas(true).catch(ignore);
          else store.fetchActivities(true).catch(ignore);
          break;
        case "support_reply":
          supportSink.current?.reply(message);
          break;
        case "support_read":
          supportSink.current?.read(message);
          break;
        case "pomodoro_state":
        case "pomodoro_state_changed":
          onPomodoroMessage.current?.(message);
          break;
        case "error":
          apply((s) => ({ ...s, error: typeof m.message === "string" ? m.message : String(m.message ?? "") }));
          break;
        default:
          console.warn("TimeTracking: Unknown WebSocket message type", message);
      }
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [apply, holds, refreshStore, store],
  );

  const handleMessageRef = useRef(handleMessage);
  handleMessageRef.current = handleMessage;

  // Messages are handled in the order they arrive. A "current_state" first looks up the offline changes
  // that wait for upload, and messages that arrive meanwhile wait behind it.
  const messageChain = useRef<{ tail: Promise<void>; waiting: number }>({ tail: Promise.resolve(), waiting: 0 });
  const onChannelMessage = useCallback(
    (message: RealtimeMessage) => {
      if (trackingMessages.has(message.type)) ops.heardOnChannel(message, userIdRef.current);
      const chain = messageChain.current;
      if (message.type !== "current_state" && chain.waiting === 0) {
        handleMessageRef.current(message);
        return;
      }
      chain.waiting += 1;
      const generation = sessionGeneration.current;
      chain.tail = chain.tail
        .then(async () => {
          if (generation !== sessionGeneration.current) return;
          if (message.type !== "current_state") {
            handleMessageRef.current(message);
            return;
          }
          const entry = ((message as { entry?: TimeEntry | null }).entry ?? null) as TimeEntry | null;
          const shown = await overPendingOf(entry ? [entry] : []);
          if (generation === sessionGeneration.current) handleMessageRef.current(message, shown);
        })
        .catch((failure) => console.error("WebSocket: Failed to parse message", failure))
        .finally(() => {
          chain.waiting -= 1;
        });
    },
    [ops, overPendingOf],
  );
  const onChannelMessageRef = useRef(onChannelMessage);
  onChannelMessageRef.current = onChannelMessage;
  const reconnectRead = useRef<() => void>(() => undefined);
  const tokens = props.tokens ?? TokenStore;
  const tokensRef = useRef(tokens);
  tokensRef.current = tokens;
  const refreshTokenRef = useRef(props.refreshToken);
  refreshTokenRef.current = props.refreshToken;
  const socketFactoryRef = useRef(props.socketFactory);
  socketFactoryRef.current = props.socketFactory;

  const channel = useMemo(
    () =>
      createRealtimeChannel({
        endpoint: () => api.getWebSocketURL(),
        getAccessToken: () => tokensRef.current.getAccessToken(),
        isTokenExpired: (t) => tokensRef.current.isTokenExpired(t),
        refreshToken: () => refreshTokenRef.current?.() ?? Promise.resolve(false),
        socketFactory: () => socketFactoryRef.current?.() ?? (typeof WebSocket === "undefined" ? undefined : (WebSocket as unknown as SocketFactory)),
        onConnect: () => {
          // the channel opening is an answer of the service: reachable at once
          connectivity.setApiReachable(true);
          store.invalidateDateCache();
          holds.clear();
        },
        afterConnect: () => {
          supportSink.current?.reconnected();
          reconnectRead.current();
        },
        onMessage: (message) => onChannelMessageRef.current(message),
        onConnectedChange: (connected) =>
          apply((s) => (s.isWebSocketConnected === connected ? s : { ...s, isWebSocketConnected: connected })),
      }),
    [api, apply, connectivity, holds, store],
  );

  useEffect(() => () => channel.dispose(), [channel]);
  useEffect(() => {
    channel.setEnabled(signedIn && !forceOffline);
  }, [channel, signedIn, forceOffline, userId]);

  // --- loading and keeping in step ---------------------------------------------------------------

  useEffect(() => {
    sessionGeneration.current += 1;
    const generation = sessionGeneration.current;
    loaded.current = false;
    if (!signedIn) {
      if (session.isInitializing) return;
      holds.clear();
      uploader.cancelRetry();
      lastLocalChange.current = null;
      stateRef.current = signedOutState;
      setState(signedOutState);
      return;
    }
    const settle = (entries: TimeEntry[]) => {
      if (generation !== sessionGeneration.current) return;
      apply((s) => ({ ...normaliseRunning(s, entries), isLoading: false, error: null }));
      loaded.current = true;
      setLoadedMark((x) => x + 1);
    };
    // What an earlier page left on its way is settled first, so the list read next already shows it.
    ops
      .replayLeftovers(userId)
      .catch(ignore)
      .then(() => api.getRunningSessions())
      .then(async (running) => settle(await overPendingOf(Array.isArray(running) ? running : [])))
      .catch(async () => {
        if (generation !== sessionGeneration.current) return;
        console.warn("TimeTracking: Failed to load current tracking (backend may not be running)");
        let rows: TimeEntry[] = [];
        try {
          rows = (await record.readRunningMirror(userId)).map(mirrorRowToEntry);
        } catch {
          rows = [];
        }
        settle(rows);
      });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [signedIn, userId, session.isInitializing]);

  // the running mirror follows every change of the running list
  useEffect(() => {
    if (!signedIn || !loaded.current) return;
    void record.writeRunningMirror(state.runningEntries, userId, queue);
  }, [state.runningEntries, userId, signedIn, loadedMark, record, queue]);

  // Poll while something runs, and slowly while the window is visible even when nothing runs (the
  // realtime channel is the main path, but a window must not show "nothing runs" for ever when it
  // missed a start made elsewhere).
  const pollRunning = useCallback(() => {
    readRunning((running) => {
      if (stale(running) || sameRunningList(running, stateRef.current.runningEntries)) return;
      apply((s) => normaliseRunning(s, running));
    }).catch(ignore);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [apply, readRunning]);
  const activeCurrent = signedIn && state.currentEntry?.is_active === true;
  const visible = usePageVisible();
  const pollEvery = !signedIn ? null : activeCurrent ? POLL_MS : visible ? IDLE_POLL_MS : null;
  useEffect(() => {
    if (pollEvery === null) return;
    const handle = setInterval(pollRunning, pollEvery);
    return () => clearInterval(handle);
  }, [pollEvery, pollRunning]);

  // After the channel comes back, what it missed meanwhile is read once (not on its first open: the
  // load has just read it).
  const channelOpened = useRef(false);
  useEffect(() => {
    channelOpened.current = false;
  }, [userId, signedIn]);
  reconnectRead.current = () => {
    const again = channelOpened.current;
    channelOpened.current = true;
    if (again && signedInRef.current && loaded.current) pollRunning();
  };

  // a visible page and a returning connection
  useEffect(() => {
    if (typeof document === "undefined") return;
    const onVisible = () => {
      if (document.visibilityState !== "visible") return;
      channel.pageVisible();
      if (store.getState().activities.length === 0) store.fetchActivities().catch(ignore);
      if (!signedInRef.current) return;
      store.fetchTimeEntriesByDate(localDateText(new Date()), true).catch(ignore);
      readRunning((running) => {
        if (stale(running)) apply((s) => (s.error === null ? s : { ...s, error: null }));
        else apply((s) => ({ ...normaliseRunning(s, running), error: null }));
      }).catch(ignore);
    };
    const onOnline = () => channel.browserOnline();
    document.addEventListener("visibilitychange", onVisible);
    window.addEventListener("online", onOnline);
    return () => {
      document.removeEventListener("visibilitychange", onVisible);
      window.removeEventListener("online", onOnline);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [apply, channel, readRunning, store]);

  // offline upload: whenever the session, the connection, the user or the pending count changes
  const { pending } = useSyncStatusOf(status);
  useEffect(() => {
    void status.refreshPending(userId);
  }, [status, userId]);
  useEffect(() => {
    if (!signedIn || !online) return;
    void uploader.syncOfflineSegments(userId);
  }, [signedIn, online, userId, pending, uploader]);
  useEffect(
    () =>
      uploader.onSynced((result: UploadResult, uploadedFor) => {
        if (!signedInRef.current || uploadedFor !== userIdRef.current) return;
        void (async () => {
          if (result.running) {
            const running = await overPendingOf(result.running);
            if (!stale(running)) apply((s) => normaliseRunning(s, running));
          } else if (!stale(result.currentEntry)) {
            const current = await overPendingOf(result.currentEntry ? [result.currentEntry] : []);
            apply((s) => (parallel() ? current.reduce((acc, e) => upsertRunning(acc, e, false), s) : normaliseRunning(s, current)));
          }
        })().catch(ignore);
        refreshStore();
      }),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [apply, overPendingOf, refreshStore, uploader],
  );

  // suggestions for what comes next
  const currentActivity = state.currentEntry?.activity_id ?? null;
  const currentActive = state.currentEntry?.is_active === true;
  useEffect(() => {
    if (!signedIn || !connectivity.isOnline()) return;
    suggestions.prefetchSuggestions(currentActive ? currentActivity : null);
  }, [signedIn, currentActivity, currentActive, suggestions, connectivity]);

  // an empty activity list is fetched
  const activityCount = useSyncExternalStore(
    store.subscribe,
    () => store.getState().activities.length,
    () => 0,
  );
  useEffect(() => {
    if (activityCount === 0) store.fetchActivities().catch(ignore);
  }, [activityCount, store]);

  const value = useMemo<TimeTrackingValue>(
    () => ({
      ...state,
      startTracking,
      stopTracking,
      switchTracking,
      deleteTimeEntry,
      saveEntryDetails,
      refreshCurrentTracking,
      clearError,
      refreshNotification: () => undefined,
      wsSend: (message) => channel.send(message),
      onPomodoroMessage,
      subscribeToChannel: (subscriber) => channel.subscribe(subscriber),
    }),
    [state, startTracking, stopTracking, switchTracking, deleteTimeEntry, saveEntryDetails, refreshCurrentTracking, clearError, channel],
  );

  return <TimeTrackingContext.Provider value={value}>{children}</TimeTrackingContext.Provider>;
}
