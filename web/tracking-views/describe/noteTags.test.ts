import { describe, expect, it } from "vitest";
import type { Tag } from "@/foundation/api/records";
import { entryTagsOf, hashTagQuery, noteTagOptions, tallestContentHeight, withoutQuery } from "./noteTags";

const tag = (id: number, name: string): Tag => ({ id, name, color: "#000000" });
const tags = [tag(1, "client"), tag(2, "clean-up"), tag(3, "work"), tag(4, "Deep work")];

describe("the # query under the caret", () => {
  it.each([
    ["a # after a blank", "meeting #cl", 11, { start: 8, query: "cl" }],
    ["a # that begins the text", "#", 1, { start: 0, query: "" }],
    ["a # after a line break", "notes\n#wo", 9, { start: 6, query: "wo" }],
    ["the caret inside a word", "#abc def", 3, { start: 0, query: "ab" }],
    ["a # that does not follow white space", "email#work", 10, null],
    ["a blank between the # and the caret", "a #b c", 6, null],
    ["no # at all", "plain", 5, null],
  ])("%s", (_case, text, caret, expected) => {
    expect(hashTagQuery(text, caret)).toEqual(expected);
  });

  it("taking a tag leaves the text before the # and a blank", () => {
    const text = "meeting #cl";
    expect(withoutQuery(text, hashTagQuery(text, 11)!, 11)).toEqual({ text: "meeting ", caret: 8 });
    const middle = "a #cl b";
    expect(withoutQuery(middle, hashTagQuery(middle, 5)!, 5)).toEqual({ text: "a  b", caret: 2 });
  });
});

describe("the options of the # hint", () => {
  const ten = Array.from({ length: 10 }, (_, i) => 100 + i);
  it.each([
    ["names that contain the query, without chosen ones, and a new name", [2], "cl", true, [1], "cl", "No tag by that name"],
    ["every tag for an empty query, and nothing to make", [], "", true, [1, 2, 3, 4], null, "No tag by that name"],
    ["no new tag for a name that exists in any case", [], " WORK ", true, [3, 4], null, "No tag by that name"],
    ["nothing at ten tags", ten, "x", true, [], null, "That is as many tags as one stretch can carry"],
    ["offline: only known tags", [], "brand-new", false, [], null, "Only the tags this device already knows"],
    ["no new tag longer than a tag name may be", [], "x".repeat(31), true, [], null, "No tag by that name"],
  ])("%s", (_case, chosen, query, online, ids, create, message) => {
    const found = noteTagOptions(tags, chosen, query, online);
    expect(found.tags.map((t) => t.id)).toEqual(ids);
    expect(found.create).toBe(create);
    if (found.tags.length === 0 && found.create === null) expect(found.message).toBe(message);
  });
});

describe("the tags a save sends", () => {
  const list = [tag(3, "a"), tag(7, "b"), tag(9, "c")];
  const onEntry = [
    { tag_id: 7, name: "b", color: "#000000" },
    { tag_id: 12, name: "from another device", color: "#ff0000" },
  ];
  it.each([
    ["in the order of the user's list", [7, 3], true, [3, 7]],
    ["a loaded list is final: an id it lacks is gone", [7, 12], true, [7]],
    ["a list not loaded keeps the entry's own copy", [7, 12], false, [7, 12]],
    ["an id neither knows is dropped", [55], false, []],
  ])("%s", (_case, ids, final, expected) => {
    expect(entryTagsOf(ids, list, onEntry, final).map((t) => t.tag_id)).toEqual(expected);
  });
});

describe("tallestContentHeight", () => {
  it.each([
    ["no boxes", [], undefined],
    ["scroll height plus the border", [{ scrollHeight: 40, offsetHeight: 44, clientHeight: 42 }], 42],
    ["the tallest of two", [{ scrollHeight: 40, offsetHeight: 42, clientHeight: 40 }, { scrollHeight: 90, offsetHeight: 60, clientHeight: 58 }], 92],
    ["a border never counts below zero", [{ scrollHeight: 30, offsetHeight: 10, clientHeight: 20 }], 30],
  ])("%s", (_case, boxes, expected) => {
    expect(tallestContentHeight(boxes)).toBe(expected);
  });
});
