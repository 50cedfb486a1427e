// The rows of the activity picker in its three views, from the activities, the search text and the
// service's suggestion lists; and the moves of the highlight over them.
import type { Activity } from "@/foundation/api/records";
import { compareByName, orderSuggestions } from "@/tracking";

export type PickerView = "recent" | "tree" | "az";
export const pickerViews: { view: PickerView; label: string }[] = [
  { view: "recent", label: "Recent" },
  { view: "tree", label: "Tree" },
  { view: "az", label: "A-Z" },
];

export const LIKELY_NEXT_LABEL = "Likely next";

export type PickerActivity = Pick<Activity, "id" | "name" | "icon" | "icon_color"> & {
  parent_id?: number | null;
  trackable?: boolean;
};

export interface PickerItem<A extends PickerActivity = PickerActivity> {
  key: string;
  /** The activity, or null for the "None" row. */
  activity: A | null;
  depth: number;
  selectable: boolean;
  group?: "suggested" | "recent" | "rest";
  section?: string;
  divider: boolean;
}

export interface SuggestionLists {
  next?: ReadonlyArray<number> | null;
  around?: ReadonlyArray<number> | null;
  recent?: ReadonlyArray<number> | null;
}

export interface PickerInput<A extends PickerActivity> {
  activities: ReadonlyArray<A>;
  view: PickerView;
  search?: string;
  excludeId?: number | null;
  excludeIds?: ReadonlyArray<number> | null;
  trackableOnly?: boolean;
  contextActivityId?: number | null;
  lists?: SuggestionLists;
  showNoneOption?: boolean;
}

const item = <A extends PickerActivity>(activity: A, extra: Partial<PickerItem<A>> = {}): PickerItem<A> => ({
  key: `activity-${activity.id}`,
  activity,
  depth: 0,
  selectable: true,
  divider: false,
  ...extra,
});

/** Depth-first rows of the tree: a node shows when it can be chosen or leads to one that can. */
function treeItems<A extends PickerActivity>(base: ReadonlyArray<A>, eligible: ReadonlySet<number>): PickerItem<A>[] {
  const ids = new Set(base.map((a) => a.id));
  const children = new Map<number | null, A[]>();
  for (const a of base) {
    const parent = a.parent_id != null && ids.has(a.parent_id) && a.parent_id !== a.id ? a.parent_id : null;
    const list = children.get(parent) ?? [];
    list.push(a);
    children.set(parent, list);
  }
  for (const list of children.values()) list.sort(compareByName);

  const rows: PickerItem<A>[] = [];
  const visited = new Set<number>();
  const walk = (node: A, depth: number): boolean => {
    visited.add(node.id);
    const at = rows.length;
    rows.push(item(node, { depth, selectable: eligible.has(node.id) }));
    let leads = false;
    for (const child of children.get(node.id) ?? []) {
      if (!visited.has(child.id) && walk(child, depth + 1)) leads = true;
    }
    if (eligible.has(node.id) || leads) return true;
    rows.splice(at, 1);
    return false;
  };
  for (const root of children.get(null) ?? []) walk(root, 0);
  // Nodes caught in a parent cycle have no root; they are listed at the top level rather than lost.
  for (const a of [...base].sort(compareByName)) if (!visited.has(a.id)) walk(a, 0);
  return rows;
}

export function buildPickerItems<A extends PickerActivity>(input: PickerInput<A>): PickerItem<A>[] {
  const excluded = new Set<number>(input.excludeIds ?? []);
  if (input.excludeId != null) excluded.add(input.excludeId);
  const base = input.activities.filter((a) => !excluded.has(a.id));
  const eligibleList = input.trackableOnly ? base.filter((a) => a.trackable !== false) : base;
  const query = (input.search ?? "").trim().toLowerCase();
  const matches = (a: A) => query === "" || (a.name ?? "").toLowerCase().includes(query);

  let rows: PickerItem<A>[];
  if (input.view === "tree") {
    rows = treeItems(base, new Set(eligibleList.map((a) => a.id))).filter((r) => matches(r.activity!));
  } else if (input.view === "az") {
    rows = [...eligibleList].sort(compareByName).filter(matches).map((a) => item(a));
  } else {
    const lists = input.lists ?? {};
    const groups = orderSuggestions(eligibleList, lists, input.contextActivityId ?? null);
    const suggested = groups.suggested.filter(matches).map((a, i) =>
      item(a, { group: "suggested", section: i === 0 ? LIKELY_NEXT_LABEL : undefined }),
    );
    const recent = groups.recent.filter(matches).map((a, i) => item(a, { group: "recent", divider: i === 0 && suggested.length > 0 }));
    const shownBefore = suggested.length + recent.length > 0;
    const rest = groups.rest.filter(matches).map((a, i) => item(a, { group: "rest", divider: i === 0 && shownBefore }));
    rows = [...suggested, ...recent, ...rest];
  }
  if (input.showNoneOption) {
    rows.unshift({ key: "none", activity: null, depth: 0, selectable: true, divider: false });
  }
  return rows;
}

/** The first row that can be chosen, or -1. */
export function firstSelectable(items: ReadonlyArray<PickerItem>): number {
  return items.findIndex((i) => i.selectable);
}

/** The next (step 1) or previous (step -1) row that can be chosen; the same index when there is none. */
export function stepSelectable(items: ReadonlyArray<PickerItem>, from: number, step: 1 | -1): number {
  for (let i = from + step; i >= 0 && i < items.length; i += step) {
    if (items[i].selectable) return i;
  }
  return from;
}
