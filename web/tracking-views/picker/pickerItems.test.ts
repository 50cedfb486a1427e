import { describe, expect, it } from "vitest";
import { buildPickerItems, stepSelectable, type PickerActivity, type PickerInput, type PickerItem } from "./pickerItems";
import { pickerActivity } from "./pickerTesting";

const act = pickerActivity;

// Email 1, Report 2, Lunch 3, Gym 4, Admin 5, Zoo 6, Budget 7, Calls 8, Deploy 9
const flat = ["Email", "Report", "Lunch", "Gym", "Admin", "Zoo", "Budget", "Calls", "Deploy"].map((n, i) => act(i + 1, n));

/** Rows as short texts: "—" for a divider, "[label]" for a section, "~" for a row that cannot be chosen. */
function show(rows: PickerItem[]): string[] {
  return rows.flatMap((r) => [
    ...(r.divider ? ["—"] : []),
    ...(r.section ? [`[${r.section}]`] : []),
    `${"  ".repeat(r.depth)}${r.selectable ? "" : "~"}${r.activity?.name ?? "None"}`,
  ]);
}

describe("picker rows", () => {
  const cases: { name: string; input: Partial<PickerInput<PickerActivity>>; rows: string[] }[] = [
    {
      name: "likely next from the next-after and around-now lists, without the context activity",
      input: { lists: { next: [1, 2, 3], around: [3, 4], recent: [5, 2, 6] }, contextActivityId: 1 },
      rows: ["[Likely next]", "Report", "Lunch", "Gym", "—", "Admin", "Zoo", "—", "Budget", "Calls", "Deploy", "Email"],
    },
    {
      name: "at most five suggestions; the sixth and seventh fall to recent or the rest",
      input: { lists: { next: [1, 2, 3, 4, 5, 6, 7], recent: [6] } },
      rows: ["[Likely next]", "Email", "Report", "Lunch", "Gym", "Admin", "—", "Zoo", "—", "Budget", "Calls", "Deploy"],
    },
    {
      name: "a search keeps the group order and drops the label when no suggestion matches",
      input: { search: "  RE ", lists: { next: [3], recent: [2] } },
      rows: ["Report"],
    },
    {
      name: "a search matching a suggestion and the rest",
      input: { search: "e", lists: { next: [2], recent: [] } },
      rows: ["[Likely next]", "Report", "—", "Budget", "Deploy", "Email"],
    },
    {
      name: "nothing before the rest: no divider, and None first",
      input: { showNoneOption: true, activities: [act(2, "b"), act(1, "A")] },
      rows: ["None", "A", "b"],
    },
    {
      name: "A-Z ignores case and leaves out the excluded ones",
      input: { view: "az", activities: [act(1, "beta"), act(2, "Alpha"), act(3, "alpha"), act(4, "Gamma")], excludeId: 4, excludeIds: [3] },
      rows: ["Alpha", "beta"],
    },
    {
      name: "tree with trackable activities only: a group leading to one is dimmed, an empty group is gone",
      input: {
        view: "tree",
        trackableOnly: true,
        activities: [
          act(1, "Work", { trackable: false }),
          act(2, "Meetings", { parent_id: 1 }),
          act(3, "Coding", { parent_id: 1 }),
          act(4, "Archive", { trackable: false }),
          act(5, "Old", { parent_id: 4, trackable: false }),
          act(6, "Reading"),
          act(7, "Orphan", { parent_id: 99 }),
        ],
      },
      rows: ["Orphan", "Reading", "~Work", "  Coding", "  Meetings"],
    },
    {
      name: "tree search keeps matching rows at their depth and drops the ancestors that do not match",
      input: {
        view: "tree",
        search: "ing",
        activities: [act(1, "Work"), act(2, "Coding", { parent_id: 1 }), act(3, "Pairing", { parent_id: 2 }), act(4, "Gym")],
      },
      rows: ["  Coding", "    Pairing"],
    },
    {
      name: "tree leaves out an excluded activity and lifts its children to the top",
      input: {
        view: "tree",
        activities: [act(1, "Work"), act(2, "Coding", { parent_id: 1 }), act(3, "Deep", { parent_id: 2 })],
        excludeIds: [2],
      },
      rows: ["Deep", "Work"],
    },
    {
      name: "a parent cycle still lists its activities",
      input: { view: "tree", activities: [act(1, "A", { parent_id: 2 }), act(2, "B", { parent_id: 1 })] },
      rows: ["A", "  B"],
    },
  ];

  it.each(cases)("$name", ({ input, rows }) => {
    expect(show(buildPickerItems({ activities: flat, view: "recent", ...input }))).toEqual(rows);
  });

  it("recent view with trackable only leaves out what cannot run, even when suggested", () => {
    const activities = [act(1, "Work", { trackable: false }), act(2, "Coding")];
    const rows = buildPickerItems({ activities, view: "recent", trackableOnly: true, lists: { next: [1, 2] } });
    expect(show(rows)).toEqual(["[Likely next]", "Coding"]);
  });
});

describe("highlight moves", () => {
  const rows = buildPickerItems({
    view: "tree",
    trackableOnly: true,
    activities: [act(1, "Group", { trackable: false }), act(2, "Child", { parent_id: 1 }), act(3, "Last")],
  });
  it.each([
    ["down from before the list takes the first that can be chosen", -1, 1, 1],
    ["down skips a dimmed row", 0, 1, 1],
    ["down from the last stays there", 2, 1, 2],
    ["up from the first that can be chosen stays there (the dimmed row above is skipped)", 1, -1, 1],
    ["up moves back", 2, -1, 1],
  ] as const)("%s", (_case, from, step, to) => {
    expect(show(rows)).toEqual(["~Group", "  Child", "Last"]);
    expect(stepSelectable(rows, from, step)).toBe(to);
  });
});
