import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { render, renderHook } from "@testing-library/react";
import type { TimeEntry, UserProfile } from "@/foundation/api/records";
import { PomodoroEngine, POMODORO_STATE_KEY, type PomodoroDeps } from "./pomodoroEngine";
import { PomodoroCore, usePomodoro } from "./PomodoroProvider";
import { nextPomodoroPhase, pomodoroSettingsFromProfile, formatCountdown, adjustPhaseMinutes } from "./pomodoroRules";

const MIN = 60_000;
const T0 = new Date("2026-12-21T10:00:00Z").getTime();

function rig(profile: Partial<UserProfile> = {}, opts: { isPanel?: boolean; running?: number[] } = {}) {
  const played: string[] = [];
  const sent: Array<Record<string, unknown>> = [];
  const switches: Array<[number, number | undefined]> = [];
  const stops: number[] = [];
  const running = (opts.running ?? []).map((id) => ({ activity_id: id, start_time: "2026-12-21T09:00:00Z" }) as TimeEntry);
  const deps: PomodoroDeps = {
    profile: () => ({ id: 1, ...profile }) as UserProfile,
    tracking: () => ({
      currentEntry: running[0] ?? null,
      runningEntries: running,
      switchTracking: async (a, from) => void switches.push([a, from]),
      stopTracking: async (a) => void stops.push(a!),
    }),
    send: (m) => (sent.push(m.state), true),
    reloadProfile: async () => undefined,
    sounds: { preloadSound: () => undefined, playSound: (id) => void played.push(id) },
    haptic: () => undefined,
    isPanel: opts.isPanel ?? false,
    deviceId: "dev-1",
  };
  const engine = new PomodoroEngine(deps);
  return { engine, played, sent, switches, stops, state: () => engine.getState(), deps };
}

const minutes = (ms: number) => ms / MIN;
const stored = () => JSON.parse(localStorage.getItem(POMODORO_STATE_KEY) ?? "null");

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(T0);
  localStorage.clear();
});
afterEach(() => vi.useRealTimers());

describe("phase rules", () => {
  const defaults = pomodoroSettingsFromProfile({});

  it("reads the profile's minutes, defaults for missing or null keys", () => {
    const s = pomodoroSettingsFromProfile({ pomodoro_focus_duration: 1, pomodoro_auto_switch_mode: false, pomodoro_long_break_duration: null } as never);
    expect([s.focusDurationMs, s.autoSwitch, s.longBreakDurationMs, s.soundFocusEnd]).toEqual([MIN, false, 30 * MIN, "achievement"]);
  });

  it("walks a series: long break after the 4th focus, the 5th focus is session 1 of series 2", () => {
    let at = { phase: "focus" as const, sessionNumber: 1, seriesNumber: 1 } as ReturnType<typeof nextPomodoroPhase>;
    const seen: string[] = [];
    for (let i = 0; i < 8; i++) {
      at = nextPomodoroPhase(at, defaults);
      seen.push(`${at.phase}:${at.sessionNumber}/${at.seriesNumber}:${minutes(at.durationMs)}`);
    }
    expect(seen).toEqual([
      "short_break:1/1:5", "focus:2/1:25", "short_break:2/1:5", "focus:3/1:25",
      "short_break:3/1:5", "focus:4/1:25", "long_break:4/1:30", "focus:1/2:25",
    ]);
  });

  it.each([0, Number.NaN])("sessionsBeforeLongBreak %s behaves as 1", (n) => {
    const s = { ...defaults, sessionsBeforeLongBreak: n };
    expect(nextPomodoroPhase({ phase: "focus", sessionNumber: 1, seriesNumber: 1 }, s).phase).toBe("long_break");
  });

  it.each([
    [{ remainingMs: 10 * MIN, totalMs: 119.5 * MIN }, 1, null],
    [{ remainingMs: 10 * MIN, totalMs: 119 * MIN }, 1, { remainingMs: 11 * MIN, totalMs: 120 * MIN }],
    [{ remainingMs: MIN, totalMs: 25 * MIN }, -1, null],
    [{ remainingMs: MIN + 1, totalMs: 25 * MIN }, -1, { remainingMs: 1, totalMs: 24 * MIN }],
  ] as const)("adjusting %j by %s", (times, step, expected) => {
    expect(adjustPhaseMinutes(times, step)).toEqual(expected);
  });

  it.each([
    [0, "00:00"],
    [1, "00:01"],
    [59_001, "01:00"],
    [125 * MIN, "125:00"],
  ])("countdown text of %s ms", (ms, text) => expect(formatCountdown(ms)).toBe(text));
});

describe("the engine", () => {
  it("starts a focus phase without touching tracking, and stores and announces it", () => {
    const r = rig();
    r.engine.startPomodoro();
    expect(r.state()).toMatchObject({ isActive: true, phase: "focus", focusActivityId: null, remainingMs: 25 * MIN, totalMs: 25 * MIN });
    expect(r.switches).toEqual([]);
    expect(stored()).toMatchObject({ active: true, phase: "focus", phaseDurationMs: 25 * MIN, isMinimized: false, focusDurationMs: 25 * MIN });
    expect(r.sent[0]).toMatchObject({ deviceId: "dev-1", active: true, isPaused: false, phaseStartTime: new Date(T0).toISOString() });
    expect(Object.keys(r.sent[0]).slice(0, 4)).toEqual(["deviceId", "active", "phase", "isPaused"]);
  });

  it("counts down once a second, pauses, keeps the time while paused and resumes from it", () => {
    const r = rig();
    r.engine.startPomodoro(7);
    vi.advanceTimersByTime(5 * MIN);
    expect(r.state().remainingMs).toBe(20 * MIN);
    r.engine.pause();
    expect(stored()).toMatchObject({ isPaused: true, phaseDurationMs: 20 * MIN, originalDurationMs: 25 * MIN });
    vi.advanceTimersByTime(30 * MIN);
    expect(r.state()).toMatchObject({ isPaused: true, remainingMs: 20 * MIN });
    r.engine.resume();
    vi.advanceTimersByTime(MIN);
    expect(r.state()).toMatchObject({ isPaused: false, remainingMs: 19 * MIN, totalMs: 25 * MIN });
  });

  it("skipping while paused with prompting on, then cancelling, resumes from the paused time", async () => {
    const r = rig();
    r.engine.startPomodoro(7);
    vi.advanceTimersByTime(15 * MIN);
    r.engine.pause();
    vi.advanceTimersByTime(5 * MIN);
    await r.engine.skipToNext();
    expect(r.state()).toMatchObject({ pendingTransition: "short_break", pendingTransitionCancellable: true, phaseEndsAtMs: null });
    vi.advanceTimersByTime(MIN);
    await r.engine.cancelTransition();
    expect(r.state()).toMatchObject({ pendingTransition: null, isPaused: false, remainingMs: 10 * MIN, totalMs: 25 * MIN });
    vi.advanceTimersByTime(MIN);
    expect(r.state().remainingMs).toBe(9 * MIN);
  });

  it("skipping with prompting off enters the break at once with the preferred break activity", async () => {
    const r = rig({ pomodoro_prompt_activity_switch: false });
    r.engine.startPomodoro(7);
    await r.engine.skipToNext();
    expect(r.state()).toMatchObject({ phase: "short_break", breakActivityId: null, remainingMs: 5 * MIN });
    expect(r.switches).toEqual([]);
    await r.engine.switchBreakActivity(9);
    await r.engine.skipToNext();
    expect(r.state()).toMatchObject({ phase: "focus", sessionNumber: 2 });
    expect(r.switches).toEqual([[9, 7], [7, 9]]);
    await r.engine.skipToNext();
    expect(r.state()).toMatchObject({ phase: "short_break", breakActivityId: 9 });
  });

  it("adds and removes minutes within the bounds", () => {
    const r = rig({ pomodoro_focus_duration: 119.5 } as never);
    r.engine.startPomodoro();
    r.engine.adjustPhase(1);
    expect(r.state().totalMs).toBe(119.5 * MIN);
    r.engine.adjustPhase(-1);
    expect(r.state()).toMatchObject({ totalMs: 118.5 * MIN, remainingMs: 118.5 * MIN });
    expect(stored()).toMatchObject({ phaseDurationMs: 118.5 * MIN, originalDurationMs: 118.5 * MIN });
    vi.advanceTimersByTime(117.5 * MIN);
    r.engine.adjustPhase(-1);
    expect(r.state().remainingMs).toBe(MIN);
    r.engine.pause();
    r.engine.adjustPhase(1);
    expect(r.state()).toMatchObject({ remainingMs: 2 * MIN, totalMs: 119.5 * MIN, isPaused: true });
  });

  it("gives extra time with automatic switching off, again and again", () => {
    const r = rig({ pomodoro_auto_switch_mode: false });
    r.engine.startPomodoro(7);
    vi.advanceTimersByTime(25 * MIN);
    expect(r.played).toEqual(["sorted"]);
    expect(r.state()).toMatchObject({ extensionMs: 5 * MIN, totalMs: 30 * MIN, remainingMs: 5 * MIN, phase: "focus" });
    vi.advanceTimersByTime(5 * MIN);
    expect(r.state()).toMatchObject({ extensionMs: 10 * MIN, totalMs: 35 * MIN });
    expect(stored()).toMatchObject({ extensionMs: 10 * MIN, originalDurationMs: 35 * MIN, phaseDurationMs: 5 * MIN });
  });

  it("with prompting on, the focus end plays once and waits for the choice; confirming starts the break", async () => {
    const r = rig();
    r.engine.startPomodoro(7);
    vi.advanceTimersByTime(26 * MIN);
    expect(r.played).toEqual(["achievement"]);
    expect(r.state()).toMatchObject({ pendingTransition: "short_break", pendingTransitionCancellable: false, phaseEndsAtMs: null });
    await r.engine.cancelTransition(); // not cancellable: acts as skipping the choice
    expect(r.state()).toMatchObject({ phase: "short_break", breakActivityId: null, remainingMs: 5 * MIN });
    vi.advanceTimersByTime(5 * MIN);
    expect(r.played).toEqual(["achievement", "gentle-alarm"]);
    await r.engine.confirmTransition(8);
    expect(r.state()).toMatchObject({ phase: "focus", focusActivityId: 8, sessionNumber: 2 });
    expect(r.switches).toEqual([[8, 7]]);
  });

  it("with prompting off, the next phase begins at once", () => {
    const r = rig({ pomodoro_prompt_activity_switch: false, pomodoro_focus_duration: 1 } as never);
    r.engine.startPomodoro(7);
    vi.advanceTimersByTime(MIN);
    expect(r.state()).toMatchObject({ phase: "short_break", pendingTransition: null, remainingMs: 5 * MIN });
    expect(r.played).toEqual(["achievement"]);
  });

  it("a phase end while the page was hidden is found by checkPhaseEnd", () => {
    const r = rig({ pomodoro_prompt_activity_switch: false });
    r.engine.startPomodoro(7);
    // timers of a hidden page do not run; the clock moves on
    vi.setSystemTime(T0 + 26 * MIN);
    expect(r.state().phase).toBe("focus");
    r.engine.checkPhaseEnd();
    expect(r.state()).toMatchObject({ phase: "short_break" });
    expect(stored().phaseStartTime).toBe(new Date(T0 + 26 * MIN).toISOString());
  });

  it("restores a running phase mid-way after a reload", () => {
    const first = rig();
    first.engine.startPomodoro(7);
    vi.advanceTimersByTime(10 * MIN);
    first.engine.dispose();
    const second = rig();
    second.engine.restoreFromStorage();
    expect(second.state()).toMatchObject({ isActive: true, phase: "focus", focusActivityId: 7, remainingMs: 15 * MIN, totalMs: 25 * MIN });
    vi.advanceTimersByTime(15 * MIN);
    expect(second.state().pendingTransition).toBe("short_break");
  });

  it("restores a paused phase as paused", () => {
    const first = rig();
    first.engine.startPomodoro(7);
    vi.advanceTimersByTime(10 * MIN);
    first.engine.pause();
    first.engine.dispose();
    vi.advanceTimersByTime(60 * MIN);
    const second = rig();
    second.engine.restoreFromStorage();
    expect(second.state()).toMatchObject({ isPaused: true, remainingMs: 15 * MIN, totalMs: 25 * MIN });
  });

  it("an expired phase restored at mount begins the next phase 3 s later (panel: 5 s)", () => {
    for (const [isPanel, delay] of [[false, 3000], [true, 5000]] as const) {
      localStorage.clear();
      vi.setSystemTime(T0);
      const first = rig({ pomodoro_prompt_activity_switch: false });
      first.engine.startPomodoro(7);
      first.engine.dispose();
      vi.setSystemTime(T0 + 35 * MIN);
      const second = rig({ pomodoro_prompt_activity_switch: false }, { isPanel });
      second.engine.restoreFromStorage();
      expect(second.state()).toMatchObject({ phase: "focus", remainingMs: 0 });
      vi.advanceTimersByTime(delay - 1);
      expect(second.state().phase).toBe("focus");
      vi.advanceTimersByTime(1);
      expect(second.state().phase).toBe("short_break");
      expect(stored().phaseStartTime).toBe(new Date(T0 + 35 * MIN + delay).toISOString());
      second.engine.dispose();
    }
  });

  it("stopSession stops the running break activity when the setting is on", async () => {
    const r = rig({ pomodoro_stop_tracking_with_session: true, pomodoro_prompt_activity_switch: false }, { running: [9] });
    r.engine.startPomodoro(7);
    await r.engine.skipToNext();
    await r.engine.switchBreakActivity(9);
    await r.engine.stopSession();
    expect(r.stops).toEqual([9]);
    expect(r.state().isActive).toBe(false);
    expect(localStorage.getItem(POMODORO_STATE_KEY)).toBeNull();
    expect(r.sent.at(-1)).toEqual({ deviceId: "dev-1", active: false });
  });

  it("a profile change mid-session applies to the next focus phase, not the running one", async () => {
    const r = rig({ pomodoro_prompt_activity_switch: false });
    r.engine.startPomodoro(7);
    r.engine.profileChanged({ id: 1 } as UserProfile, { id: 1, pomodoro_focus_duration: 50 } as UserProfile);
    expect(r.state()).toMatchObject({ totalMs: 25 * MIN });
    expect(stored().focusDurationMs).toBe(50 * MIN);
    await r.engine.skipToNext();
    await r.engine.skipToNext();
    expect(r.state()).toMatchObject({ phase: "focus", totalMs: 50 * MIN });
  });
});

describe("announcing changes", () => {
  it("marks the first unconfirmed change with the phase the service still holds, and an end with the ended phase", () => {
    const r = rig();
    r.engine.startPomodoro(7);
    expect(JSON.parse(localStorage.getItem("pomodoro_unsent_change")!)).toEqual({ held: null });
    r.engine.pause();
    expect(JSON.parse(localStorage.getItem("pomodoro_unsent_change")!)).toEqual({ held: null });
    localStorage.removeItem("pomodoro_unsent_change"); // the service confirmed
    r.engine.resume();
    const held = JSON.parse(localStorage.getItem("pomodoro_unsent_change")!).held;
    expect(held).toMatchObject({ phase: "focus", sessionNumber: 1, seriesNumber: 1 });
    r.engine.exitPomodoro();
    expect(localStorage.getItem("pomodoro_unsent_change")).toBeNull();
    expect(JSON.parse(localStorage.getItem("pomodoro_unsent_end")!)).toEqual(held);
    expect(r.sent.map((m) => m.active)).toEqual([true, true, true, false]);
  });

  it("stores but does not announce while a received state is applied", () => {
    const r = rig();
    r.engine.applyingRemote = true;
    r.engine.startPomodoro(7);
    expect(stored()).toMatchObject({ active: true });
    expect(r.sent).toEqual([]);
  });
});

describe("usePomodoro", () => {
  it("fails with its text outside the provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => renderHook(() => usePomodoro())).toThrow("usePomodoro must be used within a PomodoroProvider");
  });

  it("ends the session when another user signs in", () => {
    const r = rig();
    let seen: ReturnType<typeof usePomodoro> | null = null;
    const Probe = () => ((seen = usePomodoro()), null);
    const tracking = { currentEntry: null, runningEntries: [], switchTracking: async () => {}, stopTracking: async () => {}, wsSend: () => true };
    const session = (id: number) => ({ user: { id } as UserProfile, updateUser: () => {} });
    const view = render(
      <PomodoroCore session={session(1)} tracking={tracking} deps={r.deps}>
        <Probe />
      </PomodoroCore>,
    );
    seen!.engine.startPomodoro(3);
    view.rerender(
      <PomodoroCore session={session(1)} tracking={tracking} deps={r.deps}>
        <Probe />
      </PomodoroCore>,
    );
    expect(seen!.isActive).toBe(true);
    view.rerender(
      <PomodoroCore session={session(2)} tracking={tracking} deps={r.deps}>
        <Probe />
      </PomodoroCore>,
    );
    expect(seen!.isActive).toBe(false);
    expect(localStorage.getItem(POMODORO_STATE_KEY)).toBeNull();
  });
});
