"use client";
// The engines themselves, loaded by `SignedInEngines` once a user is signed in: the time-tracking
// provider with the pomodoro provider inside it, as the root layout orders them.
import type { ReactNode } from "react";
import { TimeTrackingProvider } from "./TimeTrackingProvider";
import { PomodoroProvider } from "./pomodoro/PomodoroProvider";

export function EngineRunner({ children }: { children: ReactNode }) {
  return (
    <TimeTrackingProvider>
      <PomodoroProvider>{children}</PomodoroProvider>
    </TimeTrackingProvider>
  );
}
