"use client";
// The engines themselves, loaded by `SignedInEngines` once a user is signed in: the time-tracking
// provider with the pomodoro provider inside it, as the root layout orders them, and a leaf that
// hands both values up before the frame is painted.
import { useLayoutEffect } from "react";
import { usePomodoro, useTimeTracking } from "./contexts";
import { TimeTrackingProvider, type TimeTrackingValue } from "./TimeTrackingProvider";
import { PomodoroProvider, type PomodoroValue } from "./pomodoro/PomodoroProvider";

export interface EngineRunnerProps {
  onTracking(value: TimeTrackingValue): void;
  onPomodoro(value: PomodoroValue): void;
}

function HandUp({ onTracking, onPomodoro }: EngineRunnerProps) {
  const tracking = useTimeTracking();
  const pomodoro = usePomodoro();
  useLayoutEffect(() => onTracking(tracking), [tracking, onTracking]);
  useLayoutEffect(() => onPomodoro(pomodoro), [pomodoro, onPomodoro]);
  return null;
}

export function EngineRunner(props: EngineRunnerProps) {
  return (
    <TimeTrackingProvider>
      <PomodoroProvider>
        <HandUp {...props} />
      </PomodoroProvider>
    </TimeTrackingProvider>
  );
}
