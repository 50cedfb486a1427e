// Card backgrounds: an activity's category colours in the order of its assignments (or its own colour,
// or its palette colour), lightened for the light theme or darkened toward the dark page colour.
import type { CSSProperties } from "react";
import type { Activity, Area } from "@/foundation/api/records";
import { entityPalette } from "@/foundation/colors";

export type Theme = "light" | "dark";

const DARK_BASE = [0x1a, 0x1a, 0x2e];
const MISSING: Record<Theme, string> = { light: "#ffffff", dark: "#1e1e36" };
/** What the magnifier shows for a card whose background is a gradient. */
export const GRADIENT_STAND_IN: Record<Theme, string> = { light: "#f3f4f6", dark: "#1e1e36" };

function channels(colour: string): number[] | null {
  const m = /^#?([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(colour.trim());
  if (!m) return null;
  const hex = m[1].length === 3 ? [...m[1]].map((c) => c + c).join("") : m[1];
  return [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16));
}

const hex = (cs: number[]) => `#${cs.map((c) => c.toString(16).padStart(2, "0")).join("")}`;

/** The colour as a card shows it in the theme. */
export function cardTint(colour: string, theme: Theme): string {
  const cs = channels(colour);
  if (!cs) return colour;
  if (theme === "light") return hex(cs.map((c) => Math.round(c + (255 - c) * 0.875)));
  return hex(cs.map((c, i) => Math.round(0.2 * c + 0.8 * DARK_BASE[i])));
}

/** The activity's card colours before tinting. */
export function activityColours(activity: Activity, areas: readonly Area[]): string[] {
  const byId = new Map(areas.map((a) => [a.id, a.color]));
  const fromCategories = (activity.assignments ?? [])
    .map((a) => (a.category_id != null ? byId.get(a.category_id) : undefined))
    .filter((c): c is string => typeof c === "string" && c !== "");
  if (!activity.use_own_color && fromCategories.length > 0) return fromCategories;
  if (activity.icon_color) return [activity.icon_color];
  return [entityPalette.defaultColour(activity.id)];
}

export interface CardBackground {
  style: CSSProperties;
  /** A single colour standing for the background (the magnifier's blocks). */
  solid: string;
}

export function cardBackground(activity: Activity | undefined, areas: readonly Area[], theme: Theme): CardBackground {
  if (!activity) return { style: { background: MISSING[theme] }, solid: MISSING[theme] };
  const tints = activityColours(activity, areas).map((c) => cardTint(c, theme));
  if (tints.length === 1) return { style: { background: tints[0] }, solid: tints[0] };
  return { style: { background: `linear-gradient(135deg, ${tints.join(", ")})` }, solid: GRADIENT_STAND_IN[theme] };
}

/**
 * Card backgrounds by activity id, computed once per activity until the activities, the categories or
 * the theme change (a new cache is made then).
 */
export function createBackgroundCache(activities: readonly Activity[], areas: readonly Area[], theme: Theme) {
  const byId = new Map(activities.map((a) => [a.id, a]));
  const computed = new Map<number, CardBackground>();
  return (activityId: number): CardBackground => {
    let bg = computed.get(activityId);
    if (!bg) {
      bg = cardBackground(byId.get(activityId), areas, theme);
      computed.set(activityId, bg);
    }
    return bg;
  };
}
