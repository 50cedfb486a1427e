// What the pomodoro timer shows, and its state before anything ran: apart from the engine, so the
// root layout can offer the resting state to pages that run no engine.
import type { PomodoroPhase, PomodoroSettings } from "./pomodoroRules";

export interface PomodoroView {
  isOpen: boolean;
  isActive: boolean;
  isMinimized: boolean;
  isPaused: boolean;
  phase: PomodoroPhase;
  focusActivityId: number | null;
  breakActivityId: number | null;
  sessionNumber: number;
  seriesNumber: number;
  remainingMs: number;
  totalMs: number;
  pendingTransition: PomodoroPhase | null;
  pendingTransitionCancellable: boolean;
  extensionMs: number;
  sessionSettings: PomodoroSettings | null;
  phaseEndsAtMs: number | null;
}

export const initialPomodoroView: PomodoroView = {
  isOpen: false,
  isActive: false,
  isMinimized: false,
  isPaused: false,
  phase: "focus",
  focusActivityId: null,
  breakActivityId: null,
  sessionNumber: 1,
  seriesNumber: 1,
  remainingMs: 0,
  totalMs: 0,
  pendingTransition: null,
  pendingTransitionCancellable: false,
  extensionMs: 0,
  sessionSettings: null,
  phaseEndsAtMs: null,
};
