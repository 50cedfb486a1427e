// Where the floating panel stands and how large it is: its width and heights by pane, the default place
// and the clamps of a new panel, the rescue of a panel left off every monitor, and the choice of the
// pomodoro pane's view. Plain functions over plain records; the panel's window code reads them.
import { readLocal, writeLocal } from "@/foundation/storage";

export const PANEL_LABEL = "floating-panel";
export const PANEL_ROUTE = "/floating-panel";
export const PANEL_ROW_HEIGHT = 44;
export const PANEL_MIN_CONTENT_WIDTH = 320;
/** From this window width the time left stands beside the clock instead of being a clock mode. */
export const PANEL_TIME_LEFT_MIN_WIDTH = 440;
/** A window counts as visible while it overlaps some monitor by at least this much. */
export const PANEL_VISIBLE_OVERLAP = { width: 96, height: 24 } as const;
export const PANEL_CORNER_RADIUS = 12;
const SCREEN_MARGIN = 48;
const DEFAULT_RIGHT = 24;
const DEFAULT_TOP = 64;
const MAC_BOTTOM = 12;
/** The tallest pane; the shorter ones below. */
const PANE_FULL = 380;

export const panelKeys = {
  position: "floating-panel-position",
  width: "floating-panel-width",
  clock: "floating-panel-clock",
  lastSession: "floating-panel-last-session",
} as const;

const userAgent = () => (typeof navigator === "undefined" ? "" : navigator.userAgent);
export const isLinuxUserAgent = (ua = userAgent()) => ua.includes("Linux");
export const isMacUserAgent = (ua = userAgent()) => ua.includes("Macintosh");
export const isWindowsUserAgent = (ua = userAgent()) => ua.includes("Windows");

/** The transparent margin around the panel's card (the shell draws the shadow on macOS instead). */
export const panelInset = (ua = userAgent()) => (isMacUserAgent(ua) ? 0 : 14);

/** The widest content the screen allows: its available width less 48 px, 320 when unknown. */
export function maxPanelContentWidth(availWidth?: number | null): number {
  if (typeof availWidth !== "number" || !Number.isFinite(availWidth) || availWidth <= 0) return PANEL_MIN_CONTENT_WIDTH;
  return Math.max(PANEL_MIN_CONTENT_WIDTH, availWidth - SCREEN_MARGIN);
}

export function clampPanelContentWidth(width: unknown, availWidth?: number | null): number {
  if (typeof width !== "number" || !Number.isFinite(width)) return PANEL_MIN_CONTENT_WIDTH;
  return Math.min(Math.max(PANEL_MIN_CONTENT_WIDTH, width), maxPanelContentWidth(availWidth));
}

const screenAvailWidth = () => (typeof screen === "undefined" ? undefined : screen.availWidth);

/** The stored content width, clamped to the screen, plus the inset on both sides. */
export function panelWidth(availWidth = screenAvailWidth(), ua = userAgent()): number {
  const raw = readLocal(panelKeys.width);
  const stored = raw === null || raw.trim() === "" ? Number.NaN : Number(raw);
  return clampPanelContentWidth(stored, availWidth) + 2 * panelInset(ua);
}

export function savePanelWidth(contentWidth: unknown, availWidth = screenAvailWidth()): void {
  writeLocal(panelKeys.width, String(clampPanelContentWidth(contentWidth, availWidth)));
}

export function savePanelPosition(x: number, y: number): void {
  writeLocal(panelKeys.position, JSON.stringify({ x: Math.round(x), y: Math.round(y) }));
}

export function readPanelPosition(): { x: number; y: number } | null {
  try {
    const parsed = JSON.parse(readLocal(panelKeys.position) ?? "null");
    if (parsed && Number.isFinite(parsed.x) && Number.isFinite(parsed.y)) return { x: parsed.x, y: parsed.y };
  } catch {
    // unreadable: the default place
  }
  return null;
}

/** The window height of `rows` rows of 44 px (at least one) with the inset. */
export const rowsHeight = (rows = 1, ua = userAgent()) => PANEL_ROW_HEIGHT * Math.max(1, rows) + 2 * panelInset(ua);

export type PomodoroPaneView = "pick" | "timer" | "sessions";

/** What a pane needs of the window's height. */
export type PanelLayout =
  | { pane: "rows"; rows: number }
  | { pane: "pomodoro"; view: PomodoroPaneView | "choose"; sessions?: number | null }
  | { pane: "switch" }
  | { pane: "describe"; notes: boolean; tags: boolean; listOpen?: boolean };

/** The window height of an open pane: the pane's content height plus the inset on both sides. */
export function panelHeight(layout: PanelLayout, ua = userAgent()): number {
  return paneContentHeight(layout) + 2 * panelInset(ua);
}

function paneContentHeight(layout: PanelLayout): number {
  switch (layout.pane) {
    case "rows":
      return PANEL_ROW_HEIGHT * Math.max(2, layout.rows);
    case "pomodoro": {
      if (layout.view === "timer") return PANEL_ROW_HEIGHT + 200;
      if (layout.view === "sessions") {
        const sessions = typeof layout.sessions === "number" ? layout.sessions : 2;
        return Math.min(PANE_FULL, PANEL_ROW_HEIGHT + 116 + 36 * Math.max(2, sessions));
      }
      return PANE_FULL;
    }
    case "switch":
      return PANE_FULL;
    case "describe":
      if (layout.listOpen) return PANE_FULL;
      if (layout.notes && !layout.tags) return 260;
      if (layout.tags && !layout.notes) return 190;
      return PANE_FULL;
  }
}

/** The pomodoro pane's view: the pick while a choice waits, else the timer; idle as the user asked. */
export function panelView(
  pomodoroActive: boolean,
  choicePending: boolean,
  runningCount: number,
  requested: "activities" | "sessions" | null,
): PomodoroPaneView {
  if (pomodoroActive) return choicePending ? "pick" : "timer";
  if (requested === "activities" && runningCount === 0) return "pick";
  if (requested === "sessions" && runningCount >= 2) return "sessions";
  return "timer";
}

export interface ScreenArea {
  availLeft?: number | null;
  availTop?: number | null;
  availWidth?: number | null;
  availHeight?: number | null;
  width?: number | null;
  height?: number | null;
}

const known = (value: number | null | undefined, fallback: number) =>
  typeof value === "number" && Number.isFinite(value) ? value : fallback;

/** The place of a new panel of w × h: the stored one or the default, kept on the screen. */
export function openingPosition(
  area: ScreenArea,
  size: { width: number; height: number },
  stored: { x: number; y: number } | null,
  mac = false,
): { x: number; y: number } {
  const L = known(area.availLeft, 0);
  const T = known(area.availTop, 0);
  const W = known(area.availWidth, 1280);
  const SW = known(area.width, W);
  const SH = known(area.height, 1080);
  const AH = known(area.availHeight, SH);
  const { width: w, height: h } = size;
  const start = stored ?? { x: L + W - w - DEFAULT_RIGHT, y: mac ? T + AH - h - MAC_BOTTOM : T + DEFAULT_TOP };
  const right = mac ? L + W - w : L + SW - w;
  const bottom = mac ? T + AH - h : T + SH - h;
  return { x: clamp(start.x, L, right), y: clamp(start.y, T, bottom) };
}

/** Within [low, high]; a range turned round (a screen smaller than the panel) keeps the low end. */
const clamp = (value: number, low: number, high: number) => Math.max(low, Math.min(value, Math.max(low, high)));

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

const overlap = (a: Rect, b: Rect) => ({
  width: Math.max(0, Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x)),
  height: Math.max(0, Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y)),
});

export function isVisibleOn(window: Rect, monitors: readonly Rect[]): boolean {
  return monitors.some((m) => {
    const o = overlap(window, m);
    return o.width >= PANEL_VISIBLE_OVERLAP.width && o.height >= PANEL_VISIBLE_OVERLAP.height;
  });
}

/**
 * Where a window that no monitor shows enough of goes: onto the monitor it overlaps most (the one whose
 * centre is nearest its centre among equals), at the nearest place inside it. Null when it stays.
 */
export function rescuedPosition(window: Rect, monitors: readonly Rect[]): { x: number; y: number } | null {
  if (monitors.length === 0 || isVisibleOn(window, monitors)) return null;
  const centre = (r: Rect) => ({ x: r.x + r.width / 2, y: r.y + r.height / 2 });
  const c = centre(window);
  const distance = (m: Rect) => Math.hypot(centre(m).x - c.x, centre(m).y - c.y);
  let best = monitors[0];
  let bestArea = -1;
  for (const m of monitors) {
    const o = overlap(window, m);
    const area = o.width * o.height;
    if (area > bestArea || (area === bestArea && distance(m) < distance(best))) {
      best = m;
      bestArea = area;
    }
  }
  const x = Math.min(Math.max(window.x, best.x), Math.max(best.x, best.x + best.width - window.width));
  const y = Math.min(Math.max(window.y, best.y), Math.max(best.y, best.y + best.height - window.height));
  return { x: Math.round(x), y: Math.round(y) };
}

/** Where a pane of height H opens from a collapsed panel at y: down when it fits, else up keeping the bottom. */
export function growth(
  y: number,
  paneHeight: number,
  collapsedHeight: number,
  area: { availTop?: number | null; availHeight?: number | null },
): { direction: "down" | "up"; y: number } {
  const top = known(area.availTop, 0);
  const bottom = top + known(area.availHeight, 1080);
  if (y + paneHeight <= bottom) return { direction: "down", y };
  return { direction: "up", y: Math.max(top, y + collapsedHeight - paneHeight) };
}
