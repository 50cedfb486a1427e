// The tracking band's rules: which paths show it, how the running sessions become rows, and the clock
// modes of a row.
import type { TimeEntry } from "@/foundation/api/records";
import { nextClockMode, type PanelClockMode } from "@/tracking/desktop";

export const BAND_ROWS_SHOWN = 3;
export const BAND_CLOCK_KEY = "tracking-band-clock";
export const BAND_ROOT_ATTRIBUTE = "data-tracking-band";
export const BAND_ROWS_PROPERTY = "--tracking-band-rows";

const HIDDEN_UNDER = ["/onboarding", "/floating-panel", "/oauth", "/watch"];

export const bandShownOnPath = (path: string) => !HIDDEN_UNDER.some((prefix) => path.startsWith(prefix));

export function bandVisible(s: {
  settled: boolean;
  signedIn: boolean;
  enabled: boolean;
  path: string;
  fullscreen: boolean;
}): boolean {
  return s.settled && s.signedIn && s.enabled && bandShownOnPath(s.path) && !s.fullscreen;
}

/** The running sessions as rows: the newest three, the count of the others, and the rows drawn. */
export function bandRows(running: readonly TimeEntry[]): { shown: TimeEntry[]; more: number; rows: number } {
  const shown = running.slice(0, BAND_ROWS_SHOWN);
  const more = Math.max(0, running.length - BAND_ROWS_SHOWN);
  return { shown, more, rows: Math.max(1, shown.length + (more > 0 ? 1 : 0)) };
}

/** The mode a row shows: its own, else the band's default; "left" only while the band offers it. */
export const shownBandMode = (own: PanelClockMode | undefined, fallback: PanelClockMode, leftAvailable: boolean): PanelClockMode => {
  const mode = own ?? fallback;
  return mode === "left" && !leftAvailable ? "session" : mode;
};

/** The mode after a click on a row's clock showing `mode`. */
export const nextBandMode = (mode: PanelClockMode, leftAvailable: boolean) =>
  nextClockMode(mode === "left" && !leftAvailable ? "session" : mode, leftAvailable);
