import { describe, expect, it } from "vitest";
import { carryingText, deletedText, joinWarning } from "./texts";

describe("tag deletion texts", () => {
  it.each([
    [0, "Nothing is tagged with it."],
    [1, "1 stretch carries it."],
    [7, "7 stretches carry it."],
  ])("%i carrying", (n, text) => expect(carryingText(n)).toBe(text));

  it.each([
    [0, null],
    [1, "One pair of stretches is kept apart only by this tag, and will be joined into a single stretch. That cannot be undone either."],
    [2, "2 pairs of stretches are kept apart only by this tag, and will be joined into single stretches. That cannot be undone either."],
  ])("%i to join", (n, text) => expect(joinWarning(n)).toBe(text));

  it.each([
    [0, "Tag deleted"],
    [1, "Tag deleted. 1 stretch was joined back together."],
    [2, "Tag deleted. 2 stretches were joined back together."],
  ])("%i joined", (n, text) => expect(deletedText(n)).toBe(text));
});
