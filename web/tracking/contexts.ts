"use client";
// The two engine contexts and their hooks, apart from the engines themselves, so pages that need no
// engine (sign-in, sign-up) load none of them: the root layout provides these contexts through
// `SignedInEngines`, which loads the engines once a user is signed in.
import { createContext, useContext } from "react";
import type { TimeTrackingValue } from "./TimeTrackingProvider";
import type { PomodoroValue } from "./pomodoro/PomodoroProvider";

export const TimeTrackingContext = createContext<TimeTrackingValue | null>(null);
export const PomodoroContext = createContext<PomodoroValue | null>(null);

export function useTimeTracking(): TimeTrackingValue {
  const value = useContext(TimeTrackingContext);
  if (!value) throw new Error("useTimeTracking must be used within a TimeTrackingProvider");
  return value;
}

export function usePomodoro(): PomodoroValue {
  const value = useContext(PomodoroContext);
  if (!value) throw new Error("usePomodoro must be used within a PomodoroProvider");
  return value;
}
