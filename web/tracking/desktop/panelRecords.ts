// What the floating panel and the tracking band keep and count: the clock modes ("session", "day",
// "left") with their labels, the last session shown after tracking stops, the panel's clock text, the
// one queue of window changes and the drag-region clicks.
import { isDragRegion } from "@/foundation/shell";
import { readLocal, removeLocal, writeLocal } from "@/foundation/storage";
import { panelKeys } from "./panelGeometry";

export type PanelClockMode = "session" | "day" | "left";

export const clockModeLabels: Record<PanelClockMode, string> = {
  session: "This session",
  day: "This activity today",
  left: "Time left to today's goal",
};

export function nextClockMode(mode: PanelClockMode, hasGoal: boolean): PanelClockMode {
  if (mode === "session") return "day";
  if (mode === "day") return hasGoal ? "left" : "session";
  return "session";
}

export const validClockMode = (mode: PanelClockMode, hasGoal: boolean): PanelClockMode =>
  mode === "left" && !hasGoal ? "session" : mode;

const lowerFirst = (text: string) => text.charAt(0).toLowerCase() + text.slice(1);

export function clockModeTitle(mode: PanelClockMode, hasGoal: boolean): string {
  return `${clockModeLabels[mode]} - click for ${lowerFirst(clockModeLabels[nextClockMode(mode, hasGoal)])}`;
}

export function readClockMode(key: string): PanelClockMode {
  const stored = readLocal(key);
  return stored === "day" || stored === "left" ? stored : "session";
}

export const writeClockMode = (key: string, mode: PanelClockMode) => writeLocal(key, mode);

export interface PanelLastSession {
  activityId: number;
  name: string;
  icon: string | null;
  color: string;
  seconds: number;
  hasNote: boolean;
  hasTags: boolean;
}

export const DEFAULT_SESSION_COLOR = "#6b7280";

/** A stored last session, or null when it is missing or unreadable; its fields are made sound. */
export function parseLastSession(raw: string | null): PanelLastSession | null {
  if (raw === null) return null;
  let value: Record<string, unknown>;
  try {
    value = JSON.parse(raw);
  } catch {
    return null;
  }
  if (!value || typeof value !== "object") return null;
  if (typeof value.activityId !== "number" || typeof value.name !== "string") return null;
  const seconds = typeof value.seconds === "number" && Number.isFinite(value.seconds) ? Math.max(0, Math.round(value.seconds)) : 0;
  return {
    activityId: value.activityId,
    name: value.name,
    icon: typeof value.icon === "string" ? value.icon : null,
    color: typeof value.color === "string" ? value.color : DEFAULT_SESSION_COLOR,
    seconds,
    hasNote: value.hasNote === true,
    hasTags: value.hasTags === true,
  };
}

export const readLastSession = () => parseLastSession(readLocal(panelKeys.lastSession));
export const saveLastSession = (session: PanelLastSession) => writeLocal(panelKeys.lastSession, JSON.stringify(session));
export const clearLastSession = () => removeLocal(panelKeys.lastSession);

const two = (n: number) => String(n).padStart(2, "0");

/** Whole seconds (at least 0) as "hh:mm:ss". */
export function formatClock(seconds: number): string {
  const s = Number.isFinite(seconds) ? Math.max(0, Math.floor(seconds)) : 0;
  return `${two(Math.floor(s / 3600))}:${two(Math.floor((s % 3600) / 60))}:${two(s % 60)}`;
}

/**
 * A runner of tasks one after another: each starts once the previous one has settled, a failure does not
 * stop the chain, and each call answers its own task's result.
 */
export function serialRunner(): <T>(task: () => T | Promise<T>) => Promise<T> {
  let tail: Promise<unknown> = Promise.resolve();
  return <T>(task: () => T | Promise<T>) => {
    const run = tail.then(task);
    tail = run.then(
      () => undefined,
      () => undefined,
    );
    return run;
  };
}

/** A single (or double) press on an element of a drag region. */
export const isDragRegionClick = (clickCount: number, element: Element | null) => clickCount === 1 && isDragRegion(element);
export const isDragRegionDoubleClick = (clickCount: number, element: Element | null) => clickCount === 2 && isDragRegion(element);
