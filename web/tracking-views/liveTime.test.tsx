import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, render, renderHook } from "@testing-library/react";
import { reportedWithoutLive, sharedSecondClock, splitSeconds, todayTotalSeconds, useLiveSeconds, useNow, useTrackedTodayCounter } from "./liveTime";

const at = (text: string) => new Date(text).getTime();

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date", "setTimeout", "clearTimeout", "setInterval", "clearInterval", "requestAnimationFrame", "cancelAnimationFrame"] });
  vi.setSystemTime(at("2026-12-21T00:30:00"));
});
afterEach(() => vi.useRealTimers());

describe("live seconds", () => {
  it("an entry started yesterday at 23:00, seen at 00:30: 1800 s clamped to the day, 5400 s unclamped", () => {
    const start = new Date(at("2026-12-20T23:00:00")).toISOString();
    expect(renderHook(() => useLiveSeconds(start, true)).result.current).toBe(1800);
    expect(renderHook(() => useLiveSeconds(start, true, false)).result.current).toBe(5400);
    expect(renderHook(() => useLiveSeconds(start, false)).result.current).toBe(0);
  });

  it("a start stamped ahead of the local clock counts from when it was first seen", () => {
    const ahead = new Date(Date.now() + 60_000).toISOString();
    const { result } = renderHook(() => useLiveSeconds(ahead, true));
    expect(result.current).toBe(0);
    act(() => void vi.advanceTimersByTime(5100));
    expect(result.current).toBe(5);
  });

  it("two clocks change their seconds in the same frame", () => {
    const seen: string[] = [];
    const Clock = ({ name }: { name: string }) => {
      const now = useNow();
      seen.push(`${name}:${Math.floor(now / 1000) % 100}`);
      return null;
    };
    render(
      <>
        <Clock name="a" />
        <Clock name="b" />
      </>,
    );
    seen.length = 0;
    act(() => void vi.advanceTimersByTime(1100));
    expect(seen).toHaveLength(2);
    expect(seen[0].split(":")[1]).toBe(seen[1].split(":")[1]);
    expect(Math.floor(sharedSecondClock.now() / 1000)).toBe(Math.floor(Date.now() / 1000));
  });
});

describe("totals", () => {
  it("today's total counts the report only when measured today", () => {
    const now = Date.now();
    const running = { start: new Date(at("2026-12-20T23:30:00")).toISOString() };
    expect(todayTotalSeconds(600, at("2026-12-21T00:10:00"), now, running)).toBe(600 + 1800);
    expect(todayTotalSeconds(600, at("2026-12-20T23:50:00"), now, null)).toBe(0);
  });

  it("a period record drops the live part as of the measuring time", () => {
    const running = { start: new Date(at("2026-12-21T00:20:00")).toISOString() };
    expect(reportedWithoutLive(1000.4, at("2026-12-21T00:25:00"), running)).toBe(700);
    expect(reportedWithoutLive(100, at("2026-12-21T00:25:00"), running)).toBe(0);
    expect(splitSeconds(3725.6)).toEqual({ hours: 1, minutes: 2, seconds: 6 });
  });

  it("the tracked-today counter carries a stop until the service reports it", () => {
    let start = new Date(Date.now()).toISOString();
    const reported = { hours: 0, minutes: 10, seconds: 0 };
    const { result, rerender } = renderHook((p: { running: boolean; reported: typeof reported }) => useTrackedTodayCounter(p.reported, p.running ? { start } : null), {
      initialProps: { running: true, reported },
    });
    act(() => void vi.advanceTimersByTime(30_100));
    rerender({ running: true, reported });
    expect(result.current).toBe(630);
    rerender({ running: false, reported });
    expect(result.current).toBe(630);
    rerender({ running: false, reported: { hours: 0, minutes: 10, seconds: 30 } });
    expect(result.current).toBe(630);
    // A stop heard from elsewhere comes with the report that holds its time, in the same render:
    // nothing is carried on top of it.
    start = new Date(Date.now()).toISOString();
    rerender({ running: true, reported: { hours: 0, minutes: 10, seconds: 30 } });
    act(() => void vi.advanceTimersByTime(20_100));
    rerender({ running: true, reported: { hours: 0, minutes: 10, seconds: 30 } });
    const shown = result.current;
    expect(shown).toBeGreaterThan(640);
    rerender({ running: false, reported: splitSeconds(shown) });
    expect(result.current).toBe(shown);
  });
});
