"use client";
// The time-tracking and pomodoro providers of the root layout, loaded only once a user is signed in
// (or a stored session is being restored): the sign-in and sign-up pages run neither engine nor the
// realtime channel and load none of their code. Without a signed-in user the two contexts hold the
// resting values (nothing runs, no pomodoro; operations refuse).
import { useEffect, useState, type ComponentType, type ReactNode } from "react";
import { useAuth } from "@/foundation/session/auth";
import { TokenStore } from "@/foundation/session/tokenStore";
import { PomodoroContext, TimeTrackingContext } from "./contexts";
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
    saveEntryDetails: notSignedIn,
    refreshCurrentTracking: () => Promise.resolve(),
    clearError: nothing,
    refreshNotification: nothing,
    wsSend: () => false,
    onPomodoroMessage: { current: null },
    subscribeToChannel: () => nothing,
  };
}
const restingSignedOut = restingTracking(false);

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

type Runner = ComponentType<{ children: ReactNode }>;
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
  // The first drawing matches the page's HTML (drawn without a session); only then may the page wait.
  const [hydrated, setHydrated] = useState(false);
  useEffect(() => setHydrated(true), []);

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

  // The engines wrap the page, as the root layout orders them: what the page draws from the running
  // entry and from the data store then changes in one drawing (a stop heard on the realtime channel
  // ends the running entry and adds its time to the activity together).
  if (Runner) return <Runner>{children}</Runner>;
  // Signed in and the engines' code on its way (a moment): the page waits for them rather than being
  // drawn twice.
  if (hydrated && wanted) return null;
  return (
    <TimeTrackingContext.Provider value={restingSignedOut}>
      <PomodoroContext.Provider value={restingPomodoro}>{children}</PomodoroContext.Provider>
    </TimeTrackingContext.Provider>
  );
}
