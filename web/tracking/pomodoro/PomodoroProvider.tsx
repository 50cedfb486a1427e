"use client";
// Binds the window's pomodoro engine to React, the sign-in session and the tracking engine. Mounted by
// the root layout inside the time-tracking provider.
import { useEffect, useMemo, useRef, useSyncExternalStore, type ReactNode } from "react";
import { apiClient } from "@/foundation/api/client";
import type { UserProfile } from "@/foundation/api/records";
import { useAuth } from "@/foundation/session/auth";
import { haptics } from "@/foundation/ui/haptics";
import { PomodoroContext, usePomodoro, useTimeTracking } from "../contexts";
import type { TimeTrackingValue } from "../TimeTrackingProvider";
import { initialPomodoroView, PomodoroEngine, randomDeviceId, type PomodoroDeps, type PomodoroView } from "./pomodoroEngine";
import { soundPlayer } from "./soundPlayer";

export interface PomodoroValue extends PomodoroView {
  openPomodoro(): void;
  closePomodoro(): void;
  togglePomodoro(): void;
  startPomodoro(activityId?: number | null): void;
  pause(): void;
  resume(): void;
  skipToNext(): Promise<void>;
  restartPhase(): void;
  adjustPhase(step: 1 | -1): void;
  switchFocusActivity(activityId: number): Promise<void>;
  switchBreakActivity(activityId: number): Promise<void>;
  confirmTransition(activityId: number | null): Promise<void>;
  skipTransition(): Promise<void>;
  cancelTransition(): Promise<void>;
  minimize(): void;
  restore(): void;
  exitPomodoro(): void;
  stopSession(): Promise<void>;
  checkPhaseEnd(): void;
  /** The engine itself, for the tray controller and the sharing between windows. */
  engine: PomodoroEngine;
}

export { usePomodoro };

export interface PomodoroSession {
  user: UserProfile | null;
  isInitializing?: boolean;
  updateUser(user: UserProfile): void;
}

export interface PomodoroCoreProps {
  children: ReactNode;
  session: PomodoroSession;
  tracking: Pick<TimeTrackingValue, "currentEntry" | "runningEntries" | "switchTracking" | "stopTracking" | "wsSend">;
  /** Fixed for the engine's life; tests pass their own. */
  deps?: Partial<PomodoroDeps>;
}

export function PomodoroProvider({ children }: { children: ReactNode }) {
  const auth = useAuth();
  const tracking = useTimeTracking();
  return (
    <PomodoroCore session={auth} tracking={tracking}>
      {children}
    </PomodoroCore>
  );
}

export function PomodoroCore({ children, session, tracking, deps }: PomodoroCoreProps) {
  const sessionRef = useRef(session);
  sessionRef.current = session;
  const trackingRef = useRef(tracking);
  trackingRef.current = tracking;

  const engine = useMemo(
    () =>
      new PomodoroEngine({
        profile: () => sessionRef.current.user,
        tracking: () => trackingRef.current,
        send: (message) => trackingRef.current.wsSend(message),
        reloadProfile: async () => sessionRef.current.updateUser(await apiClient.getProfile()),
        sounds: soundPlayer,
        haptic: (kind) => haptics[kind](),
        isPanel: typeof window !== "undefined" && window.location.pathname.startsWith("/floating-panel"),
        deviceId: randomDeviceId(),
        ...deps,
      }),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [],
  );

  useEffect(() => {
    engine.restoreFromStorage();
    return () => engine.dispose();
  }, [engine]);

  const previousProfile = useRef<UserProfile | null>(null);
  useEffect(() => {
    engine.profileChanged(previousProfile.current, session.user);
    if (session.user) previousProfile.current = session.user;
  }, [engine, session.user]);

  const userId = session.user?.id ?? null;
  const previousUser = useRef<number | null>(null);
  useEffect(() => {
    if (session.isInitializing) return;
    engine.userChanged(previousUser.current, userId);
    previousUser.current = userId;
    if (userId === null) previousProfile.current = null;
  }, [engine, userId, session.isInitializing]);

  const view = useSyncExternalStore(engine.subscribe, engine.getState, () => initialPomodoroView);
  const value = useMemo<PomodoroValue>(
    () => ({
      ...view,
      engine,
      openPomodoro: engine.openPomodoro,
      closePomodoro: engine.closePomodoro,
      togglePomodoro: engine.togglePomodoro,
      startPomodoro: engine.startPomodoro,
      pause: engine.pause,
      resume: engine.resume,
      skipToNext: engine.skipToNext,
      restartPhase: engine.restartPhase,
      adjustPhase: engine.adjustPhase,
      switchFocusActivity: engine.switchFocusActivity,
      switchBreakActivity: engine.switchBreakActivity,
      confirmTransition: engine.confirmTransition,
      skipTransition: engine.skipTransition,
      cancelTransition: engine.cancelTransition,
      minimize: engine.minimize,
      restore: engine.restore,
      exitPomodoro: engine.exitPomodoro,
      stopSession: engine.stopSession,
      checkPhaseEnd: engine.checkPhaseEnd,
    }),
    [view, engine],
  );
  return <PomodoroContext.Provider value={value}>{children}</PomodoroContext.Provider>;
}
