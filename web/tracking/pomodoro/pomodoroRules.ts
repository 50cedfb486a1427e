// The pomodoro's records and the rules every view shares: settings from the profile, the phase that
// follows, durations, extra time, minute steps and the countdown text.
import type { TimeEntry, UserProfile } from "@/foundation/api/records";

export type PomodoroPhase = "focus" | "short_break" | "long_break";

export interface PomodoroSettings {
  autoSwitch: boolean;
  extraFocusMs: number;
  extraBreakMs: number;
  promptActivitySwitch: boolean;
  focusDurationMs: number;
  shortBreakDurationMs: number;
  longBreakDurationMs: number;
  sessionsBeforeLongBreak: number;
  soundFocusEnd: string;
  soundBreakEnd: string;
  soundExtraTime: string;
}

export const pomodoroSettingKeys: readonly (keyof PomodoroSettings)[] = [
  "autoSwitch",
  "extraFocusMs",
  "extraBreakMs",
  "promptActivitySwitch",
  "focusDurationMs",
  "shortBreakDurationMs",
  "longBreakDurationMs",
  "sessionsBeforeLongBreak",
  "soundFocusEnd",
  "soundBreakEnd",
  "soundExtraTime",
];

export const defaultPomodoroSettings: PomodoroSettings = {
  autoSwitch: true,
  extraFocusMs: 300_000,
  extraBreakMs: 60_000,
  promptActivitySwitch: true,
  focusDurationMs: 1_500_000,
  shortBreakDurationMs: 300_000,
  longBreakDurationMs: 1_800_000,
  sessionsBeforeLongBreak: 4,
  soundFocusEnd: "achievement",
  soundBreakEnd: "gentle-alarm",
  soundExtraTime: "sorted",
};

/** Profile key of each field and whether its value is minutes. */
const profileKeys: Record<keyof PomodoroSettings, [string, boolean]> = {
  autoSwitch: ["pomodoro_auto_switch_mode", false],
  extraFocusMs: ["pomodoro_extra_focus_minutes", true],
  extraBreakMs: ["pomodoro_extra_break_minutes", true],
  promptActivitySwitch: ["pomodoro_prompt_activity_switch", false],
  focusDurationMs: ["pomodoro_focus_duration", true],
  shortBreakDurationMs: ["pomodoro_short_break_duration", true],
  longBreakDurationMs: ["pomodoro_long_break_duration", true],
  sessionsBeforeLongBreak: ["pomodoro_sessions_before_long_break", false],
  soundFocusEnd: ["pomodoro_sound_focus_end", false],
  soundBreakEnd: ["pomodoro_sound_break_end", false],
  soundExtraTime: ["pomodoro_sound_extra_time", false],
};

export function pomodoroSettingsFromProfile(profile: Partial<UserProfile> | null | undefined): PomodoroSettings {
  const out = { ...defaultPomodoroSettings } as Record<string, unknown>;
  for (const key of pomodoroSettingKeys) {
    const [profileKey, minutes] = profileKeys[key];
    const value = profile?.[profileKey];
    if (value === undefined || value === null) continue;
    out[key] = minutes ? (value as number) * 60_000 : value;
  }
  return out as unknown as PomodoroSettings;
}

export function pomodoroSettingsFromState(state: Partial<PomodoroSettings> | null | undefined): PomodoroSettings | null {
  if (!state || state.focusDurationMs === undefined || state.focusDurationMs === null) return null;
  const out = { ...defaultPomodoroSettings } as Record<string, unknown>;
  for (const key of pomodoroSettingKeys) {
    const value = (state as Record<string, unknown>)[key];
    if (value !== undefined && value !== null) out[key] = value;
  }
  return out as unknown as PomodoroSettings;
}

export function changedPomodoroSettings(
  old: PomodoroSettings | null | undefined,
  next: PomodoroSettings,
): Partial<PomodoroSettings> | null {
  if (!old) return null;
  const diff: Partial<PomodoroSettings> = {};
  for (const key of pomodoroSettingKeys) {
    if (old[key] !== next[key]) (diff as Record<string, unknown>)[key] = next[key];
  }
  return Object.keys(diff).length ? diff : null;
}

/** The shared record of a session, as stored and announced. */
export interface PomodoroState extends Partial<PomodoroSettings> {
  deviceId?: string;
  active: boolean;
  phase?: PomodoroPhase;
  isPaused?: boolean;
  focusActivityId?: number | null;
  breakActivityId?: number | null;
  preferredBreakActivityId?: number | null;
  sessionNumber?: number;
  seriesNumber?: number;
  phaseStartTime?: string;
  phaseDurationMs?: number;
  originalDurationMs?: number;
  extensionMs?: number;
  /** Only in this window's stored copy. */
  isMinimized?: boolean;
}

export interface PhaseIdentity {
  phase: PomodoroPhase;
  sessionNumber: number;
  seriesNumber: number;
}

export const MAX_PHASE_MS = 7_200_000;
export const ADJUST_STEP_MS = 60_000;
export const TICK_MS = 1000;

function longBreakEvery(settings: PomodoroSettings): number {
  const n = Math.floor(settings.sessionsBeforeLongBreak);
  return Number.isFinite(n) && n >= 1 ? n : 1;
}

export function phaseDuration(phase: PomodoroPhase, settings: PomodoroSettings): number {
  if (phase === "focus") return settings.focusDurationMs;
  return phase === "long_break" ? settings.longBreakDurationMs : settings.shortBreakDurationMs;
}

export function nextPomodoroPhase(current: PhaseIdentity, settings: PomodoroSettings): PhaseIdentity & { durationMs: number } {
  const n = longBreakEvery(settings);
  let next: PhaseIdentity;
  if (current.phase === "focus") {
    next = {
      phase: current.sessionNumber % n === 0 ? "long_break" : "short_break",
      sessionNumber: current.sessionNumber,
      seriesNumber: current.seriesNumber,
    };
  } else if (current.sessionNumber >= n) {
    next = { phase: "focus", sessionNumber: 1, seriesNumber: current.seriesNumber + 1 };
  } else {
    next = { phase: "focus", sessionNumber: current.sessionNumber + 1, seriesNumber: current.seriesNumber };
  }
  return { ...next, durationMs: phaseDuration(next.phase, settings) };
}

export function phaseEndSound(phase: PomodoroPhase, settings: PomodoroSettings): string {
  return phase === "focus" ? settings.soundFocusEnd : settings.soundBreakEnd;
}

export function phaseExtension(phase: PomodoroPhase, extensionSoFar: number, settings: PomodoroSettings) {
  const extra = phase === "focus" ? settings.extraFocusMs : settings.extraBreakMs;
  return { extra, extension: extensionSoFar + extra, full: phaseDuration(phase, settings) + extensionSoFar + extra };
}

export function completedSessions(state: { phase: PomodoroPhase; sessionNumber: number }): number {
  return state.phase === "focus" ? state.sessionNumber - 1 : state.sessionNumber;
}

export function phaseProgress(part: number, whole: number): number {
  if (!(whole > 0)) return 0;
  return Math.min(1, Math.max(0, part / whole));
}

export function formatCountdown(ms: number): string {
  const total = Math.max(0, Math.ceil(ms / 1000));
  const two = (n: number) => String(n).padStart(2, "0");
  return `${two(Math.floor(total / 60))}:${two(total % 60)}`;
}

export const canAddMinute = ({ totalMs }: { totalMs: number }) => totalMs + ADJUST_STEP_MS <= MAX_PHASE_MS;
export const canRemoveMinute = ({ remainingMs }: { remainingMs: number }) => remainingMs > ADJUST_STEP_MS;

export function adjustPhaseMinutes(
  times: { remainingMs: number; totalMs: number },
  step: 1 | -1,
): { remainingMs: number; totalMs: number } | null {
  if (step === 1 ? !canAddMinute(times) : !canRemoveMinute(times)) return null;
  const delta = step * ADJUST_STEP_MS;
  return { remainingMs: times.remainingMs + delta, totalMs: times.totalMs + delta };
}

export function plannedMinutes(total: number, extension: number): number {
  return Math.round(Math.max(0, total - extension) / 60_000);
}

export function phaseActivity(phase: PomodoroPhase, focusActivity: number | null, breakActivity: number | null): number | null {
  if (phase === "focus") return focusActivity;
  return breakActivity ?? focusActivity;
}

export function focusSwitchTarget(phase: PomodoroPhase, activity: number | null, focusActivity: number | null): number | null {
  return phase === "focus" && activity != null && activity !== focusActivity ? activity : null;
}

export function newestEntry(entries: readonly TimeEntry[]): TimeEntry | null {
  let newest: TimeEntry | null = null;
  for (const entry of entries) if (!newest || entry.start_time > newest.start_time) newest = entry;
  return newest;
}

export const isMoreThanOne = (n: number) => n > 1;

export type PhaseCountdown =
  | { kind: "paused"; remaining: number; total: number }
  | { kind: "expired"; total: number; start: number; length: number }
  | { kind: "running"; start: number; length: number; total: number };

export function phaseCountdown(state: PomodoroState, now: number): PhaseCountdown {
  const length = state.phaseDurationMs ?? 0;
  if (state.isPaused) return { kind: "paused", remaining: length, total: state.originalDurationMs ?? length };
  const start = Date.parse(state.phaseStartTime ?? "");
  if (Number.isNaN(start) || length - (now - start) <= 0) return { kind: "expired", total: length, start, length };
  return { kind: "running", start, length, total: state.originalDurationMs ?? length };
}
