"use client";
// One clock for every live time of the page: an animation-frame loop that notifies its subscribers
// once per wall-clock second, so all running clocks change in the same frame. Beside it the live
// seconds of a running entry, today's totals and the tracked-today counter of tiles and rows.
import { useRef, useSyncExternalStore } from "react";
import { elapsedSeconds, localMidnight, toEpochMs, type TimeValue } from "@/tracking/liveTime";
import type { TrackedTime } from "@/foundation/api/records";
import { trackingLimits } from "@/tracking/trackingLimits";

type Listener = () => void;

export interface SecondClock {
  now(): number;
  subscribe(listener: Listener): () => void;
  /** Test hook: runs one frame of the loop. */
  tick(): void;
}

function createSecondClock(): SecondClock {
  const listeners = new Set<Listener>();
  let tickTime = Date.now();
  let lastSecond = Math.floor(tickTime / 1000);
  let frame: number | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;

  const schedule = () => {
    if (listeners.size === 0) return;
    if (typeof requestAnimationFrame === "function") frame = requestAnimationFrame(loop);
    else timer = setTimeout(loop, 100);
  };
  const tick = () => {
    const now = Date.now();
    const second = Math.floor(now / 1000);
    if (second === lastSecond) return;
    lastSecond = second;
    tickTime = now;
    for (const listener of [...listeners]) listener();
  };
  function loop() {
    frame = null;
    timer = null;
    tick();
    schedule();
  }
  return {
    now: () => tickTime,
    subscribe(listener) {
      listeners.add(listener);
      if (listeners.size === 1) {
        // A clock that slept starts from the present.
        tickTime = Date.now();
        lastSecond = Math.floor(tickTime / 1000);
        if (frame === null && timer === null) schedule();
      }
      return () => {
        listeners.delete(listener);
        if (listeners.size > 0) return;
        if (frame !== null && typeof cancelAnimationFrame === "function") cancelAnimationFrame(frame);
        if (timer !== null) clearTimeout(timer);
        frame = null;
        timer = null;
      };
    },
    tick,
  };
}

export const sharedSecondClock: SecondClock = createSecondClock();

const noSubscribe = () => () => {};

/** The current time in ms, refreshed once per wall-clock second while active. */
export function useNow(active = true): number {
  const subscribe = active ? sharedSecondClock.subscribe : noSubscribe;
  const now = useSyncExternalStore(subscribe, sharedSecondClock.now, sharedSecondClock.now);
  return active ? now : Date.now();
}

/** The local time at which this client first saw the start value; null without one. */
export function useFirstSeen(start: TimeValue): number | null {
  const ms = start == null ? Number.NaN : toEpochMs(start);
  const seen = useRef<{ start: number; at: number } | null>(null);
  if (Number.isNaN(ms)) {
    seen.current = null;
    return null;
  }
  if (!seen.current || seen.current.start !== ms) seen.current = { start: ms, at: Date.now() };
  return seen.current.at;
}

/** Key → the time it was first seen; keys no longer given are dropped. */
export function useFirstSeenMap<K>(keys: readonly K[]): Map<K, number> {
  const map = useRef(new Map<K, number>());
  const wanted = new Set(keys);
  for (const key of [...map.current.keys()]) if (!wanted.has(key)) map.current.delete(key);
  for (const key of keys) if (!map.current.has(key)) map.current.set(key, Date.now());
  return map.current;
}

/** Live seconds of a running entry; clamped to today unless `clampToDay` is false. */
export function useLiveSeconds(start: TimeValue, active: boolean, clampToDay = true): number {
  const now = useNow(active && start != null);
  const firstSeen = useFirstSeen(active ? start : null);
  if (!active || start == null) return 0;
  return elapsedSeconds(start, now, { firstSeen, dayStart: clampToDay ? localMidnight(now) : null });
}

export function trackedSeconds(time: TrackedTime | null | undefined): number {
  if (!time) return 0;
  return 3600 * (time.hours || 0) + 60 * (time.minutes || 0) + (time.seconds || 0);
}

export interface RunningStart {
  start: TimeValue;
  firstSeen?: number | null;
}

/** Today's total: the reported seconds when measured today, plus what runs since midnight. */
export function todayTotalSeconds(
  reported: number,
  measuredAt: number,
  now: number,
  running?: RunningStart | null,
): number {
  const midnight = localMidnight(now);
  let total = measuredAt >= midnight ? reported : 0;
  if (running) total += elapsedSeconds(running.start, now, { firstSeen: running.firstSeen, dayStart: midnight });
  return total;
}

/** Reported seconds without the live part of the running entry as of the measuring time. */
export function reportedWithoutLive(reported: number, measuredAt: number, running?: RunningStart | null): number {
  const whole = Math.round(reported);
  if (!running) return Math.max(0, whole);
  const live = elapsedSeconds(running.start, measuredAt, {
    firstSeen: running.firstSeen,
    dayStart: localMidnight(measuredAt),
  });
  return Math.max(0, whole - live);
}

export function splitSeconds(seconds: number): TrackedTime {
  const s = Math.max(0, Math.round(seconds));
  return { hours: Math.floor(s / 3600), minutes: Math.floor((s % 3600) / 60), seconds: s % 60 };
}

const sameTracked = (a: TrackedTime | undefined, b: TrackedTime | undefined) =>
  (a?.hours ?? 0) === (b?.hours ?? 0) && (a?.minutes ?? 0) === (b?.minutes ?? 0) && (a?.seconds ?? 0) === (b?.seconds ?? 0);

/**
 * Seconds shown for an activity between the service's reports: reported + carried + live. Time just
 * tracked stays on screen (carried) until the service's report includes it.
 */
export function useTrackedTodayCounter(
  reported: TrackedTime | undefined,
  running: { start: TimeValue } | null,
  options: { dropOnNewDay?: boolean } = {},
): number {
  const live = useLiveSeconds(running?.start ?? null, running !== null);
  const state = useRef({ lastLive: 0, carried: 0, reported, wasRunning: false, day: 0 });
  const s = state.current;

  if (running) {
    const day = localMidnight(Date.now());
    if (options.dropOnNewDay && s.day !== 0 && day !== s.day) s.carried = 0;
    s.day = day;
    s.lastLive = live;
    s.wasRunning = true;
  } else if (s.wasRunning) {
    if (s.lastLive >= trackingLimits.minEntrySeconds) s.carried += s.lastLive;
    s.lastLive = 0;
    s.wasRunning = false;
  }
  // A new report holds what was carried: also when it comes with the stop itself (a stop heard on the
  // realtime channel updates the report in the same render), so the time is never counted twice.
  if (!sameTracked(s.reported, reported)) {
    s.carried = 0;
    s.reported = reported;
  }
  return trackedSeconds(reported) + s.carried + (running ? live : 0);
}
