import { describe, expect, it } from "vitest";
import { deleteTexts } from "./activityOptions";

describe("delete texts", () => {
  it("one activity", () => {
    const t = deleteTexts("Reading", 1, 1, 0);
    expect(t.confirm).toBe("This will permanently delete Reading. This cannot be undone.");
    expect(t.choice).toBe("Reading has 1 time entry. Choose how to remove it.");
    expect([t.softLabel, t.hardLabel]).toEqual(["Remove activity only", "Remove activity & time"]);
  });

  it("an activity with two children holding 3 entries of 90 minutes", () => {
    const t = deleteTexts("Work", 3, 3, 5400);
    expect(t.confirm).toBe("This will permanently delete Work and the 2 activities nested under it. This cannot be undone.");
    expect(t.choice).toBe("Deleting Work also deletes 2 nested activities, with 3 time entries (1 h 30 min) between them. Choose how to remove them.");
    expect([t.softLabel, t.hardLabel]).toEqual(["Remove activities only", "Remove activities & time"]);
    expect(t.hardHint).toBe(" — permanently deletes them and every one of those time entries. This cannot be undone.");
  });
});
