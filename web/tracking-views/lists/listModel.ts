// The arithmetic of the track page's list views: the category stripe of a row, the groups by category
// and by first letter, the activity tree with its aggregated times, the tree's indents and the time
// labels. Plain functions over the store's records; the views only draw them.
import type { Activity, Area } from "@/foundation/api/records";
import { entityPalette } from "@/foundation/colors";
import { compareByName } from "@/tracking";
import { trackedSeconds } from "../liveTime";

export const RUNNING_STRIPE = "#ef4444";
export const UNKNOWN_CATEGORY_COLOR = "#6b7280";

export type ListView = "areas" | "tree" | "alphabetical";

/** The 3 px stripe at a row's left edge, as a CSS background. */
export function categoryStripe(
  activity: Pick<Activity, "id" | "icon_color" | "use_own_color" | "assignments">,
  categories: readonly Area[],
  options: { running: boolean; useAreas: boolean; view: ListView },
): string {
  if (options.running) return RUNNING_STRIPE;
  if (options.view !== "areas" && !options.useAreas) return "transparent";
  if (activity.use_own_color) return entityPalette.displayColours([], activity)[0];
  const shares = activity.assignments ?? [];
  if (shares.length === 0) return "transparent";
  const colourOf = (id: number) => categories.find((c) => c.id === id)?.color || null;
  if (shares.length === 1) return colourOf(shares[0].category_id) ?? "transparent";
  let from = 0;
  const stops = shares.map((share) => {
    const to = from + share.percentage;
    const stop = `${colourOf(share.category_id) ?? UNKNOWN_CATEGORY_COLOR} ${from}% ${to}%`;
    from = to;
    return stop;
  });
  return `linear-gradient(to bottom, ${stops.join(", ")})`;
}

export interface AreaGroup {
  /** Null for "Unassigned". */
  area: Area | null;
  activities: Activity[];
}

/** Trackable activities under every category they have a share in (display order), then "Unassigned". */
export function groupByArea(activities: readonly Activity[], categories: readonly Area[]): AreaGroup[] {
  const trackable = activities.filter((a) => a.trackable !== false);
  const groups: AreaGroup[] = [];
  for (const area of categories) {
    const members = trackable.filter((a) => a.assignments?.some((s) => s.category_id === area.id));
    if (members.length > 0) groups.push({ area, activities: members });
  }
  const unassigned = trackable.filter((a) => !a.assignments || a.assignments.length === 0);
  if (unassigned.length > 0) groups.push({ area: null, activities: unassigned });
  return groups;
}

/** The seconds of an activity counted for one category: its share of them, or all for "Unassigned". */
export function categoryShareSeconds(seconds: number, activity: Pick<Activity, "assignments">, areaId: number | null): number {
  if (areaId === null) return seconds;
  const share = activity.assignments?.find((s) => s.category_id === areaId);
  return share ? Math.round((seconds * share.percentage) / 100) : 0;
}

export interface LetterGroup {
  letter: string;
  activities: Activity[];
}

/** Trackable activities by name (the locale's order) under the upper-case first character. */
export function groupAlphabetical(activities: readonly Activity[]): LetterGroup[] {
  const sorted = activities.filter((a) => a.trackable !== false).sort(compareByName);
  const groups: LetterGroup[] = [];
  for (const activity of sorted) {
    const letter = [...activity.name][0]?.toLocaleUpperCase() ?? "#";
    const last = groups.at(-1);
    if (last && last.letter === letter) last.activities.push(activity);
    else groups.push({ letter, activities: [activity] });
  }
  return groups;
}

export interface TreeNode {
  activity: Activity;
  children: TreeNode[];
  depth: number;
  /** Its own reported seconds today plus its children's aggregated seconds. */
  seconds: number;
  /** It or a descendant is the current entry's activity. */
  active: boolean;
}

/** The whole activity tree, children by `order`; roots are the activities without a (known) parent. */
export function buildTree(activities: readonly Activity[], currentActivityId: number | null): TreeNode[] {
  const ids = new Set(activities.map((a) => a.id));
  const children = new Map<number | null, Activity[]>();
  for (const a of activities) {
    const parent = a.parent_id != null && ids.has(a.parent_id) ? a.parent_id : null;
    const list = children.get(parent) ?? [];
    list.push(a);
    children.set(parent, list);
  }
  const byOrder = (a: Activity, b: Activity) => (a.order ?? 0) - (b.order ?? 0);
  const seen = new Set<number>();
  const build = (activity: Activity, depth: number): TreeNode => {
    seen.add(activity.id);
    const kids = (children.get(activity.id) ?? []).filter((c) => !seen.has(c.id)).sort(byOrder);
    const nodes = kids.map((c) => build(c, depth + 1));
    return {
      activity,
      children: nodes,
      depth,
      seconds: trackedSeconds(activity.todayTrackedTime) + nodes.reduce((sum, n) => sum + n.seconds, 0),
      active: activity.id === currentActivityId || nodes.some((n) => n.active),
    };
  };
  return (children.get(null) ?? []).sort(byOrder).map((root) => build(root, 0));
}

export type IndentMode = "narrow" | "wide";

/** The indent in px of a tree level (depth 1 or more): 28 up to the mode's limit, then halving. */
export function activityTreeIndent(depth: number, mode: IndentMode): number {
  const limit = mode === "narrow" ? 2 : 5;
  if (depth <= limit) return 28;
  return Math.max(1, Math.round(28 / 2 ** (depth - limit)));
}

/** The indent of a level split into the block's left margin and its padding. */
export function treeIndentSplit(depth: number, mode: IndentMode): { margin: number; padding: number } {
  const w = activityTreeIndent(depth, mode);
  const margin = Math.round((4 * w) / 7);
  return { margin, padding: w - margin };
}

/** The sum of the indents of depths 1 to d. */
export function treeIndentTotal(depth: number, mode: IndentMode): number {
  let total = 0;
  for (let d = 1; d <= depth; d++) total += activityTreeIndent(d, mode);
  return total;
}

/** What a tree node shows for its time: the goal pill, the compact time, or the plain label. */
export function treeTimeForm(depth: number, hasTarget: boolean, wide: boolean): "pill" | "compact" | "plain" {
  if (!hasTarget) return "plain";
  if (depth <= 2) return "pill";
  if (depth <= 5) return wide ? "pill" : "compact";
  return "plain";
}

/** "0s", "45s", "12m 3s", "1h 0m 5s". */
export function fullDurationText(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  if (s === 0) return "0s";
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const parts: string[] = [];
  if (h > 0) parts.push(`${h}h`);
  if (m > 0 || h > 0) parts.push(`${m}m`);
  parts.push(`${s % 60}s`);
  return parts.join(" ");
}
