// Colours of activities and categories, and the recognition of flag emoji among activity icons.
import type { CSSProperties } from "react";

export const DEFAULT_PALETTE: readonly string[] = [
  "#3b82f6", "#0ea5e9", "#06b6d4", "#6366f1", "#1e40af", "#0284c7",
  "#ef4444", "#f87171", "#dc2626", "#ec4899", "#f43f5e", "#db2777",
  "#10b981", "#22c55e", "#059669", "#84cc16", "#65a30d", "#14b8a6",
  "#f59e0b", "#f97316", "#fb923c", "#eab308", "#fbbf24", "#ea580c",
  "#8b5cf6", "#a855f7", "#7c3aed", "#9333ea", "#c026d3", "#a21caf",
];

export interface CategoryShare {
  category_id?: number | null;
  percentage: number;
}
export interface ColouredCategory {
  id: number;
  color?: string | null;
}
export interface ColouredActivity {
  id: number;
  icon_color?: string | null;
  use_own_color?: boolean | null;
}

function defaultColour(id: number): string {
  const n = DEFAULT_PALETTE.length;
  return DEFAULT_PALETTE[((Math.trunc(id) % n) + n) % n];
}

/** The colours of an activity's categories, strongest share first. */
function categoryColours(
  assignments: readonly CategoryShare[] | null | undefined,
  categories: readonly ColouredCategory[],
): string[] {
  if (!assignments || assignments.length === 0) return [];
  const position = new Map<number, number>();
  categories.forEach((c, i) => position.set(c.id, i));
  return assignments
    .filter((a): a is CategoryShare & { category_id: number } => a.category_id != null && position.has(a.category_id))
    .sort(
      (a, b) =>
        b.percentage - a.percentage ||
        position.get(a.category_id)! - position.get(b.category_id)! ||
        a.category_id - b.category_id,
    )
    .map((a) => categories[position.get(a.category_id)!].color ?? "")
    .filter((c) => c !== "");
}

/** Category colours unless the activity uses its own colour; else its own colour, else its default one. */
function displayColours(categoryColoursOfActivity: readonly string[], activity: ColouredActivity): string[] {
  if (!activity.use_own_color && categoryColoursOfActivity.length > 0) return [...categoryColoursOfActivity];
  if (activity.icon_color) return [activity.icon_color];
  return [defaultColour(activity.id)];
}

function itemColour(
  kind: "activity" | "area" | "category" | "tag" | string,
  item: { icon_color?: string | null; color?: string | null },
  fallback: string = DEFAULT_PALETTE[0],
): string {
  if (kind === "activity" && item.icon_color) return item.icon_color;
  return item.color || fallback;
}

function fillStyle(colours: readonly string[]): CSSProperties {
  if (colours.length === 0) return {};
  if (colours.length === 1) return { background: colours[0] };
  return { background: `linear-gradient(135deg, ${colours.join(", ")})` };
}

export const entityPalette = { defaultColour, categoryColours, displayColours, itemColour, fillStyle };

// ---- flag emoji -------------------------------------------------------------------------------------

const REGIONAL_A = 0x1f1e6;
const REGIONAL_Z = 0x1f1ff;
const isRegional = (cp: number | undefined) => cp !== undefined && cp >= REGIONAL_A && cp <= REGIONAL_Z;

const NAMED_FLAGS = new Set([
  "\u{1F3F3}\u{FE0F}", // white flag
  "\u{1F3F4}", // black flag
  "\u{1F3F4}\u{200D}\u{2620}\u{FE0F}", // pirate flag
  "\u{1F3C1}", // chequered flag
  "\u{1F6A9}", // triangular flag
  "\u{1F3F3}\u{FE0F}\u{200D}\u{1F308}", // rainbow flag
  "\u{1F3F3}\u{FE0F}\u{200D}\u{26A7}\u{FE0F}", // transgender flag
]);

function isFlagEmoji(text: string): boolean {
  if (text.length < 4) return false;
  const first = text.codePointAt(0);
  const second = text.codePointAt(2);
  return isRegional(first) && isRegional(second);
}

function countryCode(text: string): string | null {
  if (!isFlagEmoji(text)) return null;
  const letter = (cp: number) => String.fromCharCode(cp - REGIONAL_A + 65);
  return (letter(text.codePointAt(0)!) + letter(text.codePointAt(2)!)).toLowerCase();
}

function flagClass(code: string): string {
  return "fi fi-" + code.toLowerCase();
}

function isNamedFlag(text: string): boolean {
  return NAMED_FLAGS.has(text);
}

export const flagEmoji = { isFlagEmoji, countryCode, flagClass, isNamedFlag };
