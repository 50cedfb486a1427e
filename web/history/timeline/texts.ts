// The texts of the timeline: lengths with and without seconds, the hidden time of filtered entries,
// the day total, and the width of a row of drag chips.

const parts = (ms: number) => {
  const s = Math.max(0, Math.floor(ms / 1000));
  return { h: Math.floor(s / 3600), m: Math.floor((s % 3600) / 60), s: s % 60 };
};

/** "1h 5m 3s", "5m 3s", "0m 3s". */
export function lengthWithSeconds(ms: number): string {
  const { h, m, s } = parts(ms);
  return h > 0 ? `${h}h ${m}m ${s}s` : `${m}m ${s}s`;
}

/** "1h 5m", "5m". */
export function lengthWithoutSeconds(ms: number): string {
  const { h, m } = parts(ms);
  return h > 0 ? `${h}h ${m}m` : `${m}m`;
}

/** Whole minutes, rounded: "45m", "2h", "2h 5m". */
export function roundedMinutesText(ms: number): string {
  const total = Math.round(ms / 60_000);
  const h = Math.floor(total / 60);
  const m = total % 60;
  if (h === 0) return `${m}m`;
  return m === 0 ? `${h}h` : `${h}h ${m}m`;
}

/** The day total: minutes rounded, as hours "h " and minutes "m". */
export function dayTotalText(ms: number): string {
  const total = Math.round(ms / 60_000);
  return `${Math.floor(total / 60)}h ${total % 60}m`;
}

/** A length for the magnifier: hours and minutes, minutes and seconds under an hour, or seconds. */
export function magnifierLength(ms: number): string {
  const { h, m, s } = parts(ms);
  if (h > 0) return `${h}h ${m}m`;
  if (m > 0) return `${m}m ${s}s`;
  return `${s}s`;
}

export function hiddenText(count: number, ms: number): string {
  return `${count} ${count === 1 ? "entry" : "entries"} hidden by the tag filter · ${roundedMinutesText(ms)}`;
}

export type ChipRowForm = "wide" | "wide-tight" | "narrow" | "narrow-tight";

const forms: Record<ChipRowForm, { first: number; further: number; gap: number }> = {
  wide: { first: 68, further: 68, gap: 6 },
  "wide-tight": { first: 68, further: 50, gap: 6 },
  narrow: { first: 52, further: 52, gap: 4 },
  "narrow-tight": { first: 52, further: 38, gap: 4 },
};

export function chipRowWidth(form: ChipRowForm, pieces: number): number {
  const f = forms[form];
  return f.first + Math.max(0, pieces - 1) * (f.further + f.gap);
}

/** The first form whose row of `pieces` fits `available` px; the last when none does. */
export function chipRowForm(pieces: number, available: number, narrowLane = false): ChipRowForm {
  const order: ChipRowForm[] = narrowLane ? ["narrow", "narrow-tight"] : ["wide", "wide-tight", "narrow-tight"];
  if (!(available > 0)) return order[0];
  return order.find((f) => chipRowWidth(f, pieces) <= available) ?? order[order.length - 1];
}

export const chipSizes = forms;
