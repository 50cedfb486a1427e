// The pomodoro timer of one window: focus phases and breaks in series, each with a countdown, extra
// time, the activity tracked during it, and what happens when a phase runs out. Plain state with
// listeners; the provider binds it to React, the session and the tracking engine.
import type { TimeEntry, UserProfile } from "@/foundation/api/records";
import { readLocal, removeLocal, writeLocal } from "@/foundation/storage";
import {
  adjustPhaseMinutes,
  changedPomodoroSettings,
  nextPomodoroPhase,
  phaseActivity,
  phaseCountdown,
  phaseDuration,
  phaseEndSound,
  phaseExtension,
  pomodoroSettingKeys,
  pomodoroSettingsFromProfile,
  pomodoroSettingsFromState,
  TICK_MS,
  type PhaseIdentity,
  type PomodoroPhase,
  type PomodoroSettings,
  type PomodoroState,
} from "./pomodoroRules";
import { initialPomodoroView, type PomodoroView } from "./pomodoroView";

export const POMODORO_STATE_KEY = "pomodoro_state";
export const UNSENT_CHANGE_KEY = "pomodoro_unsent_change";
export const UNSENT_END_KEY = "pomodoro_unsent_end";
export const RESTORED_END_DELAY_MS = 3000;
export const PANEL_END_DELAY_MS = 5000;

export { initialPomodoroView, type PomodoroView } from "./pomodoroView";

export interface PomodoroTracking {
  currentEntry: TimeEntry | null;
  runningEntries: TimeEntry[];
  switchTracking(activityId: number, fromActivityId?: number): Promise<void>;
  stopTracking(activityId?: number): Promise<void>;
}

export interface PomodoroDeps {
  profile(): UserProfile | null;
  tracking(): PomodoroTracking;
  send(message: { type: string; state: Record<string, unknown> }): boolean;
  reloadProfile(): Promise<void>;
  sounds: { preloadSound(id: string): void; playSound(id: string): void };
  haptic(kind: "medium" | "success"): void;
  isPanel: boolean;
  deviceId: string;
}

type Listener = () => void;

const identityOf = (s: PomodoroState | null): PhaseIdentity & { phaseStartTime?: string } | null =>
  s && s.active && s.phase
    ? { phase: s.phase, phaseStartTime: s.phaseStartTime, sessionNumber: s.sessionNumber ?? 1, seriesNumber: s.seriesNumber ?? 1 }
    : null;

function readJson<T>(key: string): T | null {
  const raw = readLocal(key);
  if (raw === null) return null;
  try {
    return JSON.parse(raw) as T;
  } catch {
    return null;
  }
}

export function readStoredPomodoro(): PomodoroState | null {
  const stored = readJson<PomodoroState>(POMODORO_STATE_KEY);
  return stored && typeof stored === "object" && stored.active ? stored : null;
}

export function randomDeviceId(): string {
  try {
    if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") return crypto.randomUUID();
  } catch {
    // no UUID source
  }
  return "d" + Math.random().toString(36).slice(2) + Math.random().toString(36).slice(2);
}

export class PomodoroEngine {
  private view: PomodoroView = initialPomodoroView;
  private listeners = new Set<Listener>();
  private countdownStart = 0;
  private countdownLength = 0;
  private pausedRemaining = 0;
  private preferredBreakActivityId: number | null = null;
  private ticker: ReturnType<typeof setInterval> | null = null;
  private deferred: ReturnType<typeof setTimeout> | null = null;
  private phaseEndInProgress = false;
  /** Set while a received state is applied: commits are then stored but not announced. */
  applyingRemote = false;

  constructor(private deps: PomodoroDeps) {}

  getState = (): PomodoroView => this.view;

  subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** The end of the running countdown's stretch, for the tray reading. */
  countdown(): { start: number; length: number } {
    return { start: this.countdownStart, length: this.countdownLength };
  }

  dispose(): void {
    this.stopCountdown();
    this.cancelDeferred();
    this.listeners.clear();
  }

  private set(patch: Partial<PomodoroView>): void {
    const before = this.view;
    this.view = { ...before, ...patch };
    for (const listener of [...this.listeners]) listener();
    const v = this.view;
    if (before.isActive !== v.isActive || before.isPaused !== v.isPaused || before.remainingMs !== v.remainingMs) {
      this.detectPhaseEnd();
    }
  }

  private settings(): PomodoroSettings {
    return this.view.sessionSettings ?? pomodoroSettingsFromProfile(this.deps.profile());
  }

  // --- countdown -----------------------------------------------------------------------------------

  private remainingNow(): number {
    return Math.max(0, this.countdownLength - (Date.now() - this.countdownStart));
  }

  private startCountdown(start: number, length: number, total: number = length): void {
    this.stopCountdown();
    this.countdownStart = start;
    this.countdownLength = length;
    this.ticker = setInterval(() => this.set({ remainingMs: this.remainingNow() }), TICK_MS);
    this.set({ totalMs: total, phaseEndsAtMs: start + length, remainingMs: this.remainingNow() });
  }

  private stopCountdown(): void {
    if (this.ticker !== null) clearInterval(this.ticker);
    this.ticker = null;
    if (this.view.phaseEndsAtMs !== null) this.set({ phaseEndsAtMs: null });
  }

  private cancelDeferred(): void {
    if (this.deferred !== null) clearTimeout(this.deferred);
    this.deferred = null;
  }

  // --- shared state --------------------------------------------------------------------------------

  private usual(): PomodoroState {
    const v = this.view;
    return {
      active: true,
      phase: v.phase,
      focusActivityId: v.focusActivityId,
      breakActivityId: v.breakActivityId,
      preferredBreakActivityId: this.preferredBreakActivityId,
      sessionNumber: v.sessionNumber,
      seriesNumber: v.seriesNumber,
    };
  }

  private commitRunning(extra: { start: number; duration: number; original?: number; paused?: boolean }): void {
    this.commit({
      ...this.usual(),
      ...(extra.paused ? { isPaused: true } : {}),
      phaseStartTime: new Date(extra.start).toISOString(),
      phaseDurationMs: extra.duration,
      ...(extra.original !== undefined ? { originalDurationMs: extra.original } : {}),
      extensionMs: this.view.extensionMs,
    });
  }

  /** The single way a window changes the shared session: stored here, announced to the others. */
  commit(state: PomodoroState | null): void {
    const settings = this.view.sessionSettings;
    const next: PomodoroState | null = state && state.active && settings ? { ...state, ...settings } : state;
    const previous = readStoredPomodoro();
    if (next && next.active) writeLocal(POMODORO_STATE_KEY, JSON.stringify({ ...next, isMinimized: this.view.isMinimized }));
    else removeLocal(POMODORO_STATE_KEY);
    if (this.applyingRemote) return;
    const { deviceId } = this.deps;
    if (next && next.active) {
      if (readLocal(UNSENT_CHANGE_KEY) === null) writeLocal(UNSENT_CHANGE_KEY, JSON.stringify({ held: identityOf(previous) }));
      removeLocal(UNSENT_END_KEY);
      this.deps.send({ type: "update_pomodoro_state", state: this.fullState(next) });
      return;
    }
    const marker = readJson<{ held?: unknown }>(UNSENT_CHANGE_KEY);
    const held = marker && typeof marker === "object" && "held" in marker ? marker.held : marker;
    removeLocal(UNSENT_CHANGE_KEY);
    const end = held && typeof held === "object" ? held : identityOf(previous);
    if (end) writeLocal(UNSENT_END_KEY, JSON.stringify(end));
    this.deps.send({ type: "update_pomodoro_state", state: { deviceId, active: false } });
  }

  private fullState(s: PomodoroState): Record<string, unknown> {
    const out: Record<string, unknown> = {
      deviceId: this.deps.deviceId,
      active: true,
      phase: s.phase,
      isPaused: s.isPaused ?? false,
      focusActivityId: s.focusActivityId ?? null,
      breakActivityId: s.breakActivityId ?? null,
      preferredBreakActivityId: s.preferredBreakActivityId ?? null,
      sessionNumber: s.sessionNumber,
      seriesNumber: s.seriesNumber,
      phaseStartTime: s.phaseStartTime,
      phaseDurationMs: s.phaseDurationMs,
      originalDurationMs: s.originalDurationMs,
      extensionMs: s.extensionMs,
    };
    if (this.view.sessionSettings) for (const key of pomodoroSettingKeys) out[key] = this.view.sessionSettings[key];
    return out;
  }

  /** Sends the stored active state again (after a settings change, or when the service lags). */
  pushStoredPomodoroState(): void {
    const stored = readStoredPomodoro();
    if (!stored) return;
    const { isMinimized: _minimized, ...rest } = stored;
    this.deps.send({ type: "update_pomodoro_state", state: { ...rest, deviceId: rest.deviceId ?? this.deps.deviceId } });
  }

  private writeMinimized(isMinimized: boolean): void {
    const stored = readStoredPomodoro();
    if (stored) writeLocal(POMODORO_STATE_KEY, JSON.stringify({ ...stored, isMinimized }));
  }

  // --- actions ---------------------------------------------------------------------------------------

  openPomodoro = (): void => {
    this.set({ isOpen: true });
    void this.deps.reloadProfile().catch(() => undefined);
  };

  closePomodoro = (): void => this.set({ isOpen: false });

  togglePomodoro = (): void => {
    if (this.view.isActive) this.set({ isMinimized: false });
    else this.openPomodoro();
  };

  minimize = (): void => {
    this.set({ isMinimized: true });
    this.writeMinimized(true);
  };

  restore = (): void => {
    this.set({ isMinimized: false });
    this.writeMinimized(false);
  };

  private preload(settings: PomodoroSettings): void {
    for (const id of [settings.soundFocusEnd, settings.soundBreakEnd, settings.soundExtraTime]) this.deps.sounds.preloadSound(id);
  }

  startPomodoro = (activityId?: number | null): void => {
    const focus = activityId !== undefined ? activityId : (this.deps.tracking().currentEntry?.activity_id ?? null);
    const settings = pomodoroSettingsFromProfile(this.deps.profile());
    this.cancelDeferred();
    this.preferredBreakActivityId = null;
    this.pausedRemaining = 0;
    this.set({
      sessionSettings: settings,
      isOpen: false,
      isActive: true,
      isMinimized: false,
      isPaused: false,
      phase: "focus",
      extensionMs: 0,
      focusActivityId: focus,
      breakActivityId: null,
      sessionNumber: 1,
      seriesNumber: 1,
      pendingTransition: null,
      pendingTransitionCancellable: false,
    });
    this.preload(settings);
    const now = Date.now();
    this.startCountdown(now, settings.focusDurationMs);
    this.commitRunning({ start: now, duration: settings.focusDurationMs });
    this.deps.haptic("medium");
  };

  pause = (): void => {
    const v = this.view;
    if (!v.isActive || v.isPaused) return;
    const remaining = this.remainingNow();
    this.pausedRemaining = remaining;
    this.stopCountdown();
    this.set({ isPaused: true, remainingMs: remaining });
    this.commitRunning({ start: Date.now(), duration: remaining, original: this.view.totalMs, paused: true });
  };

  resume = (): void => {
    const v = this.view;
    if (!v.isActive || !v.isPaused) return;
    const total = v.totalMs;
    this.set({ isPaused: false });
    const now = Date.now();
    this.startCountdown(now, this.pausedRemaining, total);
    this.commitRunning({ start: now, duration: this.pausedRemaining, original: total });
  };

  restartPhase = (): void => {
    if (!this.view.isActive) return;
    const duration = phaseDuration(this.view.phase, this.settings());
    this.set({ isPaused: false, extensionMs: 0 });
    const now = Date.now();
    this.startCountdown(now, duration);
    this.commitRunning({ start: now, duration });
  };

  adjustPhase = (step: 1 | -1): void => {
    const v = this.view;
    if (!v.isActive || v.pendingTransition !== null) return;
    const remaining = v.isPaused ? this.pausedRemaining : this.remainingNow();
    const adjusted = adjustPhaseMinutes({ remainingMs: remaining, totalMs: v.totalMs }, step);
    if (!adjusted) return;
    if (v.isPaused) {
      this.pausedRemaining = adjusted.remainingMs;
      this.set({ remainingMs: adjusted.remainingMs, totalMs: adjusted.totalMs });
      this.commitRunning({ start: Date.now(), duration: adjusted.remainingMs, original: adjusted.totalMs, paused: true });
      return;
    }
    const length = this.countdownLength + step * 60_000;
    this.startCountdown(this.countdownStart, length, adjusted.totalMs);
    this.commitRunning({ start: this.countdownStart, duration: length, original: adjusted.totalMs });
  };

  private commitKeepingCountdown(): void {
    const v = this.view;
    this.commitRunning({
      start: v.isPaused ? Date.now() : this.countdownStart,
      duration: v.isPaused ? this.pausedRemaining : this.countdownLength,
      original: v.totalMs,
      paused: v.isPaused,
    });
  }

  switchFocusActivity = async (activityId: number): Promise<void> => {
    const v = this.view;
    if (!v.isActive || v.phase !== "focus") return;
    const previous = v.focusActivityId;
    this.set({ focusActivityId: activityId, breakActivityId: null });
    this.commitKeepingCountdown();
    await this.deps.tracking().switchTracking(activityId, previous ?? undefined);
  };

  switchBreakActivity = async (activityId: number): Promise<void> => {
    const v = this.view;
    if (!v.isActive || v.phase === "focus") return;
    const left = phaseActivity(v.phase, v.focusActivityId, v.breakActivityId);
    this.preferredBreakActivityId = activityId;
    this.set({ breakActivityId: activityId });
    this.commitKeepingCountdown();
    await this.deps.tracking().switchTracking(activityId, left ?? undefined);
  };

  skipToNext = async (): Promise<void> => {
    const v = this.view;
    if (!v.isActive) return;
    const settings = this.settings();
    if (settings.promptActivitySwitch) {
      this.pausedRemaining = v.isPaused ? this.pausedRemaining : this.remainingNow();
      this.stopCountdown();
      this.countdownStart = 0;
      this.set({
        isPaused: false,
        isMinimized: false,
        pendingTransitionCancellable: true,
        pendingTransition: nextPomodoroPhase(v, settings).phase,
      });
      return;
    }
    this.stopCountdown();
    this.set({ isPaused: false, extensionMs: 0 });
    await this.enterNext(settings);
  };

  private async enterNext(settings: PomodoroSettings): Promise<void> {
    const v = this.view;
    if (v.phase === "focus") {
      const next = nextPomodoroPhase(v, settings);
      await this.startBreakPhase(next.phase, next.durationMs, this.preferredBreakActivityId);
    } else await this.startFocusPhase(null);
  }

  confirmTransition = async (activityId: number | null): Promise<void> => {
    const pending = this.view.pendingTransition;
    if (pending === null) return;
    this.set({ pendingTransition: null, pendingTransitionCancellable: false, extensionMs: 0 });
    if (pending === "focus") await this.startFocusPhase(activityId);
    else await this.startBreakPhase(pending, phaseDuration(pending, this.settings()), activityId);
  };

  skipTransition = (): Promise<void> => this.confirmTransition(null);

  cancelTransition = async (): Promise<void> => {
    const v = this.view;
    if (v.pendingTransition === null) return;
    if (!v.pendingTransitionCancellable) return this.skipTransition();
    const total = v.totalMs;
    this.set({ pendingTransition: null, pendingTransitionCancellable: false });
    if (this.pausedRemaining > 0) this.startCountdown(Date.now(), this.pausedRemaining, total);
  };

  private async startBreakPhase(phase: PomodoroPhase, length: number, activityId: number | null): Promise<void> {
    const focus = this.view.focusActivityId;
    this.set({ phase, breakActivityId: activityId, isPaused: false, extensionMs: 0 });
    const now = Date.now();
    this.startCountdown(now, length);
    this.commitRunning({ start: now, duration: length });
    if (activityId != null) await this.deps.tracking().switchTracking(activityId, focus ?? undefined);
  }

  private async startFocusPhase(activityId: number | null): Promise<void> {
    const v = this.view;
    const next = nextPomodoroPhase(v, this.settings());
    const left = phaseActivity(v.phase, v.focusActivityId, v.breakActivityId);
    const focus = activityId ?? v.focusActivityId;
    this.set({
      phase: "focus",
      sessionNumber: next.sessionNumber,
      seriesNumber: next.seriesNumber,
      breakActivityId: null,
      focusActivityId: focus,
      isPaused: false,
      extensionMs: 0,
    });
    const now = Date.now();
    this.startCountdown(now, next.durationMs);
    this.commitRunning({ start: now, duration: next.durationMs });
    if (focus != null) await this.deps.tracking().switchTracking(focus, left ?? undefined);
  }

  private reset(): void {
    this.cancelDeferred();
    this.stopCountdown();
    this.countdownStart = 0;
    this.countdownLength = 0;
    this.pausedRemaining = 0;
    this.preferredBreakActivityId = null;
    this.set({ ...initialPomodoroView, isOpen: this.view.isOpen });
  }

  exitPomodoro = (): void => {
    this.reset();
    this.commit(null);
  };

  stopSession = async (): Promise<void> => {
    const v = this.view;
    const activity = phaseActivity(v.phase, v.focusActivityId, v.breakActivityId);
    const tracking = this.deps.tracking();
    const runs = activity != null && tracking.runningEntries.some((e) => e.activity_id === activity);
    const stopToo = this.deps.profile()?.pomodoro_stop_tracking_with_session === true && runs;
    this.exitPomodoro();
    if (stopToo) await tracking.stopTracking(activity!).catch(() => undefined);
  };

  checkPhaseEnd = (): void => {
    if (this.countdownStart && this.ticker !== null) this.set({ remainingMs: this.remainingNow() });
  };

  // --- phase end -------------------------------------------------------------------------------------

  private detectPhaseEnd(): void {
    const v = this.view;
    if (!v.isActive || v.isPaused || v.remainingMs > 0 || !this.countdownStart) return;
    if (this.deps.isPanel) this.panelPhaseEnd(this.countdownStart, this.countdownLength);
    else void this.handlePhaseEnd();
  }

  handlePhaseEnd = async (): Promise<void> => {
    if (this.phaseEndInProgress || this.applyingRemote) return;
    if (this.countdownStart && Date.now() - this.countdownStart < this.countdownLength) return;
    this.countdownStart = 0;
    this.phaseEndInProgress = true;
    try {
      const settings = this.settings();
      const v = this.view;
      if (!settings.autoSwitch) {
        const { extra, extension, full } = phaseExtension(v.phase, v.extensionMs, settings);
        this.deps.sounds.playSound(settings.soundExtraTime);
        this.deps.haptic("medium");
        this.set({ extensionMs: extension });
        const now = Date.now();
        this.startCountdown(now, extra, full);
        this.commitRunning({ start: now, duration: extra, original: full });
        return;
      }
      this.deps.sounds.playSound(phaseEndSound(v.phase, settings));
      this.deps.haptic(v.phase === "focus" ? "success" : "medium");
      if (settings.promptActivitySwitch) {
        this.stopCountdown();
        this.set({
          isMinimized: false,
          pendingTransitionCancellable: false,
          pendingTransition: nextPomodoroPhase(v, settings).phase,
        });
        return;
      }
      this.set({ extensionMs: 0 });
      await this.enterNext(settings);
    } finally {
      this.phaseEndInProgress = false;
    }
  };

  showPhaseChoice(identity: PhaseIdentity, settings: PomodoroSettings): void {
    this.countdownStart = 0;
    this.stopCountdown();
    this.set({ pendingTransitionCancellable: false, pendingTransition: nextPomodoroPhase(identity, settings).phase });
  }

  deferPhaseEnd(start: number, length: number, delay = RESTORED_END_DELAY_MS): void {
    this.cancelDeferred();
    this.deferred = setTimeout(() => {
      this.deferred = null;
      this.countdownStart = start;
      this.countdownLength = length;
      // The end is handled here; the detection on the remaining time must not run it a second time.
      this.phaseEndInProgress = true;
      this.set({ remainingMs: 0 });
      this.phaseEndInProgress = false;
      void this.handlePhaseEnd();
    }, delay);
  }

  private panelPhaseEnd(start: number, length: number): void {
    if (this.deferred !== null) return;
    const settings = this.settings();
    if (settings.promptActivitySwitch) this.showPhaseChoice(this.view, settings);
    else this.deferPhaseEnd(start, length, PANEL_END_DELAY_MS);
  }

  // --- restore and profile ---------------------------------------------------------------------------

  /** Takes over an active session stored by this or another window of the device. */
  restoreFromStorage = (): void => {
    const stored = readStoredPomodoro();
    if (!stored || !stored.phase) return;
    const own = pomodoroSettingsFromState(stored);
    this.preload(own ?? pomodoroSettingsFromProfile(this.deps.profile()));
    this.preferredBreakActivityId = stored.preferredBreakActivityId ?? null;
    this.set({
      sessionSettings: own,
      isActive: true,
      phase: stored.phase,
      focusActivityId: stored.focusActivityId ?? null,
      breakActivityId: stored.breakActivityId ?? null,
      sessionNumber: stored.sessionNumber ?? 1,
      seriesNumber: stored.seriesNumber ?? 1,
      extensionMs: stored.extensionMs ?? 0,
      isMinimized: stored.isMinimized ?? false,
    });
    const countdown = phaseCountdown(stored, Date.now());
    if (countdown.kind === "paused") {
      this.pausedRemaining = countdown.remaining;
      this.set({ isPaused: true, remainingMs: countdown.remaining, totalMs: countdown.total });
    } else if (countdown.kind === "running") {
      this.startCountdown(countdown.start, countdown.length, countdown.total);
    } else {
      this.set({ remainingMs: 0, totalMs: countdown.total });
      const start = Number.isNaN(countdown.start) ? Date.now() - countdown.length : countdown.start;
      const settings = this.settings();
      if (this.deps.isPanel && settings.promptActivitySwitch) this.showPhaseChoice(this.view, settings);
      else this.deferPhaseEnd(start, countdown.length, this.deps.isPanel ? PANEL_END_DELAY_MS : RESTORED_END_DELAY_MS);
    }
  };

  /** A new profile: changed pomodoro settings replace the running session's ones. */
  profileChanged(previous: UserProfile | null, next: UserProfile | null): void {
    if (!previous || !next) return;
    const diff = changedPomodoroSettings(pomodoroSettingsFromProfile(previous), pomodoroSettingsFromProfile(next));
    const own = this.view.sessionSettings;
    if (!diff || !own) return;
    this.set({ sessionSettings: { ...own, ...diff } });
    const stored = readStoredPomodoro();
    if (stored) writeLocal(POMODORO_STATE_KEY, JSON.stringify({ ...stored, ...diff }));
    if (!this.deps.isPanel) this.pushStoredPomodoroState();
  }

  /** Another user (or sign-out) ends the session of the one before. */
  userChanged(previous: number | null, next: number | null): void {
    if (previous === null || previous === next) return;
    this.exitPomodoro();
    this.set({ isOpen: false });
    removeLocal(POMODORO_STATE_KEY);
  }
}
