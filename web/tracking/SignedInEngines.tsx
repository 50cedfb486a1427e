"use client";
// The time-tracking and pomodoro providers of the root layout, loaded only once a user is signed in
// (or a stored session is being restored): the sign-in and sign-up pages run neither engine nor the
// realtime channel and load none of their code. Until the engines run, the two contexts hold the
// resting values (nothing runs, no pomodoro; operations refuse). The engines then run beside the
// page and hand their values to these same contexts, so the page keeps its place in the tree (it is
// not mounted again) when they arrive.
import { useCallback, useEffect, useMemo, useRef, useState, type ComponentType, type ReactNode } from "react";
import { useAuth } from "@/foundation/session/auth";
import { TokenStore } from "@/foundation/session/tokenStore";
import { PomodoroContext, TimeTrackingContext } from "./contexts";
import type { EngineRunnerProps } from "./engineRunner";
import type { TimeTrackingValue } from "./TimeTrackingProvider";
import type { PomodoroValue } from "./pomodoro/PomodoroProvider";
import { initialPomodoroView } from "./pomodoro/pomodoroView";

const notSignedIn = () => Promise.reject(new Error("Sign in to track time"));
const nothing = () => undefined;

function restingTracking(isLoading: boolean): TimeTrackingValue {
  return {
    runningEntries: [],
    currentEntry: null,
    isLoading,
    error: null,
    isWebSocketConnected: false,
    startTracking: notSignedIn,
    stopTracking: notSignedIn,
    switchTracking: notSignedIn,
    deleteTimeEntry: notSignedIn,
    refreshCurrentTracking: () => Promise.resolve(),
    clearError: nothing,
    refreshNotification: nothing,
    wsSend: () => false,
    onPomodoroMessage: { current: null },
    subscribeToChannel: () => nothing,
  };
}
const restingSignedOut = restingTracking(false);

/**
 * The value while the engines' code is on its way for a signed-in user: nothing shows as running
 * yet, and what the page asks of the engine waits for it and then goes to it (a tap made meanwhile
 * is not lost).
 */
function waitingTracking(running: () => Promise<TimeTrackingValue>): TimeTrackingValue {
  return {
    ...restingTracking(true),
    startTracking: (id) => running().then((v) => v.startTracking(id)),
    stopTracking: (id) => running().then((v) => v.stopTracking(id)),
    switchTracking: (id, from) => running().then((v) => v.switchTracking(id, from)),
    deleteTimeEntry: (id) => running().then((v) => v.deleteTimeEntry(id)),
    refreshCurrentTracking: () => running().then((v) => v.refreshCurrentTracking()),
    subscribeToChannel: (subscriber) => {
      let off: (() => void) | null = null;
      let ended = false;
      void running().then((v) => {
        if (!ended) off = v.subscribeToChannel(subscriber);
      });
      return () => {
        ended = true;
        off?.();
      };
    },
  };
}

const restingPomodoro = {
  ...initialPomodoroView,
  openPomodoro: nothing,
  closePomodoro: nothing,
  togglePomodoro: nothing,
  startPomodoro: nothing,
  pause: nothing,
  resume: nothing,
  skipToNext: () => Promise.resolve(),
  restartPhase: nothing,
  adjustPhase: nothing,
  switchFocusActivity: () => Promise.resolve(),
  switchBreakActivity: () => Promise.resolve(),
  confirmTransition: () => Promise.resolve(),
  skipTransition: () => Promise.resolve(),
  cancelTransition: () => Promise.resolve(),
  minimize: nothing,
  restore: nothing,
  exitPomodoro: nothing,
  stopSession: () => Promise.resolve(),
  checkPhaseEnd: nothing,
} as Omit<PomodoroValue, "engine"> as PomodoroValue;
// No engine runs: reading it says so (not enumerable, so a copy of the value does not read it).
Object.defineProperty(restingPomodoro, "engine", {
  get() {
    throw new Error("The pomodoro engine runs only for a signed-in user");
  },
});

type Runner = ComponentType<EngineRunnerProps>;
let loadedRunner: Runner | null = null;
/** Loads the engines' code once per page. */
export function loadEngines(): Promise<Runner> {
  return import("./engineRunner").then((m) => (loadedRunner = m.EngineRunner));
}

export function SignedInEngines({ children }: { children: ReactNode }) {
  const { isAuthenticated, isInitializing } = useAuth();
  // A stored session is restored at start: the engines' code is fetched at once, beside the page's.
  const wanted = isAuthenticated || (isInitializing && TokenStore.getAccessToken() !== null);
  const [Runner, setRunner] = useState<Runner | null>(null);
  const [tracking, setTracking] = useState<TimeTrackingValue | null>(null);
  const [pomodoro, setPomodoro] = useState<PomodoroValue | null>(null);

  useEffect(() => {
    if (!wanted || Runner) return;
    if (loadedRunner) {
      setRunner(() => loadedRunner);
      return;
    }
    let live = true;
    loadEngines().then(
      (runner) => live && setRunner(() => runner),
      (error) => console.error("Failed to load the tracking engines:", error),
    );
    return () => {
      live = false;
    };
  }, [wanted, Runner]);

  const latest = useRef<TimeTrackingValue | null>(null);
  const waiting = useRef<Array<(value: TimeTrackingValue) => void>>([]);
  const onTracking = useCallback((value: TimeTrackingValue) => {
    latest.current = value;
    for (const resolve of waiting.current.splice(0)) resolve(value);
    setTracking(() => value);
  }, []);
  const onPomodoro = useCallback((value: PomodoroValue) => setPomodoro(() => value), []);
  const loading = useMemo(
    () => waitingTracking(() => (latest.current ? Promise.resolve(latest.current) : new Promise((resolve) => waiting.current.push(resolve)))),
    [],
  );
  const trackingValue = tracking ?? (wanted ? loading : restingSignedOut);
  // The same element while nothing it takes changes, so handing values up draws only their readers.
  const runner = useMemo(() => (Runner ? <Runner onTracking={onTracking} onPomodoro={onPomodoro} /> : null), [Runner, onTracking, onPomodoro]);

  return (
    <TimeTrackingContext.Provider value={trackingValue}>
      <PomodoroContext.Provider value={pomodoro ?? restingPomodoro}>
        {runner}
        {children}
      </PomodoroContext.Provider>
    </TimeTrackingContext.Provider>
  );
}
