import { describe, expect, it } from "vitest";
import type { UserProfile } from "./records";
import { accountSetting, areaToCategory, normaliseAssignments, normaliseUserCategories } from "./records";

describe("service records", () => {
  it.each([
    [{ id: 1, use_areas: false }, false],
    [{ id: 1, use_areas: false, use_categories: true }, true],
    [{ id: 1 }, undefined],
  ])("normaliseUserCategories(%j).use_categories", (user, expected) => {
    expect(normaliseUserCategories(user as Partial<UserProfile>).use_categories).toBe(expected);
  });

  it("maps older assignment keys and leaves records without assignments alone", () => {
    const plain: { id: number; assignments?: unknown } = { id: 2 };
    const [a, b] = normaliseAssignments<{ id: number; assignments?: unknown }>([
      { id: 1, assignments: [{ area_id: 7, area_name: "Work", percentage: 60 }, { category_id: 8, percentage: 40 }] },
      plain,
    ]);
    expect(a.assignments).toEqual([
      { category_id: 7, category_name: "Work", percentage: 60 },
      { category_id: 8, category_name: "", percentage: 40 },
    ]);
    expect(b).toBe(plain);
  });

  it("reads absent account settings as their defaults", () => {
    expect(accountSetting({}, "support_button_enabled")).toBe(true);
    expect(accountSetting({ support_button_enabled: false }, "support_button_enabled")).toBe(false);
    expect(accountSetting({}, "tags_enabled")).toBe(false);
    expect(accountSetting({ tags_enabled: "yes" as unknown as boolean }, "tags_enabled")).toBe(false);
    expect(accountSetting(null, "pomodoro_focus_duration")).toBe(25);
    expect(accountSetting({}, "pomodoro_sound_break_end")).toBe("gentle-alarm");
    expect(accountSetting({}, "use_categories")).toBe(true);
  });

  it("names areas as categories on the wire", () => {
    expect(areaToCategory("area")).toBe("category");
    expect(areaToCategory("activity")).toBe("activity");
  });
});
