// The list views' arithmetic: stripes, groups, the tree with its times, indents and labels.
import { describe, expect, it } from "vitest";
import type { Activity, Area } from "@/foundation/api/records";
import {
  activityTreeIndent,
  buildTree,
  categoryShareSeconds,
  categoryStripe,
  fullDurationText,
  groupAlphabetical,
  groupByArea,
  treeIndentSplit,
  treeIndentTotal,
  treeTimeForm,
} from "./listModel";

const red: Area = { id: 1, name: "Work", color: "#ff0000" };
const blue: Area = { id: 2, name: "Home", color: "#0000ff" };
const plain: Area = { id: 3, name: "Plain", color: "" };

function activity(id: number, name: string, more: Partial<Activity> = {}): Activity {
  return {
    id,
    name,
    icon: null,
    icon_color: null,
    use_own_color: false,
    parent_id: null,
    order: 0,
    trackable: true,
    assignments: [],
    goal: null,
    ...more,
  };
}

const share = (category_id: number, percentage: number) => ({ category_id, category_name: "", percentage });

describe("category stripe", () => {
  const split = activity(1, "Split", { assignments: [share(1, 60), share(2, 40)] });
  it.each([
    ["a running activity, whatever its categories", split, { running: true, useAreas: true, view: "areas" }, "#ef4444"],
    ["shares 60 % red and 40 % blue", split, { running: false, useAreas: true, view: "areas" }, "linear-gradient(to bottom, #ff0000 0% 60%, #0000ff 60% 100%)"],
    ["an unknown category among several", activity(2, "U", { assignments: [share(9, 50), share(1, 50)] }), { running: false, useAreas: true, view: "areas" }, "linear-gradient(to bottom, #6b7280 0% 50%, #ff0000 50% 100%)"],
    ["one share", activity(3, "One", { assignments: [share(2, 100)] }), { running: false, useAreas: true, view: "tree" }, "#0000ff"],
    ["one share of a colourless category", activity(4, "C", { assignments: [share(3, 100)] }), { running: false, useAreas: true, view: "tree" }, "transparent"],
    ["no share", activity(5, "None"), { running: false, useAreas: true, view: "areas" }, "transparent"],
    ["its own colour", activity(6, "Own", { use_own_color: true, icon_color: "#123456", assignments: [share(1, 100)] }), { running: false, useAreas: true, view: "alphabetical" }, "#123456"],
    ["categories off in the tree", split, { running: false, useAreas: false, view: "tree" }, "transparent"],
    ["categories off, running in A-Z", split, { running: true, useAreas: false, view: "alphabetical" }, "#ef4444"],
  ] as const)("%s", (_, a, options, expected) => {
    expect(categoryStripe(a, [red, blue, plain], options)).toBe(expected);
  });
});

describe("groups", () => {
  const list = [
    activity(1, "beta", { assignments: [share(1, 60), share(2, 40)] }),
    activity(2, "Alpha", { assignments: [share(1, 100)] }),
    activity(3, "Loose"),
    activity(4, "Group", { trackable: false }),
    activity(5, "", { assignments: [] }),
    activity(6, "äpfel"),
  ];

  it("lists an activity under every category it shares in, then the unassigned, leaving empty groups out", () => {
    const groups = groupByArea(list, [red, plain, blue]);
    expect(groups.map((g) => [g.area?.name ?? "Unassigned", g.activities.map((a) => a.id)])).toEqual([
      ["Work", [1, 2]],
      ["Home", [1]],
      ["Unassigned", [3, 5, 6]],
    ]);
  });

  it("counts a category's share of the time", () => {
    expect(categoryShareSeconds(1000, list[0], 1)).toBe(600);
    expect(categoryShareSeconds(1001, list[0], 2)).toBe(400);
    expect(categoryShareSeconds(1000, list[2], null)).toBe(1000);
  });

  it("sorts by name under the upper-case first letter, '#' for an empty name", () => {
    const groups = groupAlphabetical(list);
    expect(groups.map((g) => [g.letter, g.activities.map((a) => a.name)])).toEqual([
      ["#", [""]],
      ["A", ["Alpha"]],
      ["Ä", ["äpfel"]],
      ["B", ["beta"]],
      ["L", ["Loose"]],
    ]);
  });
});

describe("the tree", () => {
  const t = (h: number, m: number, s = 0) => ({ hours: h, minutes: m, seconds: s });
  const list = [
    activity(10, "Work", { trackable: false, order: 2, todayTrackedTime: t(0, 0) }),
    activity(11, "Coding", { parent_id: 10, order: 1, todayTrackedTime: t(1, 0) }),
    activity(12, "Review", { parent_id: 10, order: 0, todayTrackedTime: t(0, 30) }),
    activity(13, "Deep", { parent_id: 11, todayTrackedTime: t(0, 0, 5) }),
    activity(20, "Rest", { order: 1 }),
    activity(30, "Orphan", { parent_id: 99, order: 0 }),
  ];

  it("nests children by order, sums the subtree and marks the path to the current activity", () => {
    const tree = buildTree(list, 13);
    expect(tree.map((n) => n.activity.name)).toEqual(["Orphan", "Rest", "Work"]);
    const work = tree[2];
    expect(work.children.map((n) => n.activity.name)).toEqual(["Review", "Coding"]);
    expect(work.seconds).toBe(1800 + 3600 + 5);
    expect(work.active).toBe(true);
    expect(work.children[1].children[0]).toMatchObject({ depth: 2, active: true, seconds: 5 });
    expect(work.children[0].active).toBe(false);
    expect(tree[1].active).toBe(false);
  });

  it.each([
    ["narrow", [28, 28, 14, 7, 4, 2, 1, 1]],
    ["wide", [28, 28, 28, 28, 28, 14, 7, 4]],
  ] as const)("indents %s levels 1 to 8 by %j", (mode, indents) => {
    expect(indents.map((_, i) => activityTreeIndent(i + 1, mode))).toEqual(indents);
    expect(treeIndentTotal(4, mode)).toBe(indents.slice(0, 4).reduce((a, b) => a + b, 0));
  });

  it("splits a level's indent into margin and padding", () => {
    expect(treeIndentSplit(1, "wide")).toEqual({ margin: 16, padding: 12 });
    expect(treeIndentSplit(4, "narrow")).toEqual({ margin: 4, padding: 3 });
  });

  it.each([
    [0, true, false, "pill"],
    [2, true, false, "pill"],
    [4, true, false, "compact"],
    [4, true, true, "pill"],
    [6, true, true, "plain"],
    [1, false, true, "plain"],
  ] as const)("depth %s with a target %s on a wide screen %s shows %s", (depth, target, wide, form) => {
    expect(treeTimeForm(depth, target, wide)).toBe(form);
  });
});

it.each([
  [0, "0s"],
  [45, "45s"],
  [723, "12m 3s"],
  [3605, "1h 0m 5s"],
  [7200, "2h 0m 0s"],
])("writes %s s in full as %s", (seconds, text) => {
  expect(fullDurationText(seconds)).toBe(text);
});
