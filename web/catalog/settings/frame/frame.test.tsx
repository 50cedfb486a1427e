import { fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it } from "vitest";
import { CheckboxRow } from "./CheckboxRow";
import { SETTINGS_SECTIONS, sectionById, shownSections } from "./sections";

const everyDay = ["activities", "categories", "tags", "pomodoro", "general", "desktop", "api", "watches", "help"];

describe("settings sections", () => {
  it.each([
    [{ developerMode: false }, everyDay],
    [{ developerMode: true }, [...everyDay, "developer"]],
    [{ developerMode: false, nativePhone: true }, ["activities", "categories", "tags", "pomodoro", "notifications", ...everyDay.slice(4)]],
  ])("%j shows %j", (context, ids) => {
    expect(shownSections(context).map((s) => s.id)).toEqual(ids);
  });

  it("finds a section by id, and none for an unknown one", () => {
    expect(sectionById("tags")?.label).toBe("Tags & notes");
    expect(sectionById("areas")).toBeUndefined();
    expect(SETTINGS_SECTIONS.every((s) => s.href === `/settings/${s.id}`)).toBe(true);
  });
});

describe("CheckboxRow", () => {
  function Row({ disabled = false }: { disabled?: boolean }) {
    const [on, setOn] = useState(false);
    return (
      <CheckboxRow checked={on} onCheckedChange={setOn} label="Battery saver" disabled={disabled}>
        <span>Battery saver</span>
      </CheckboxRow>
    );
  }

  it("flips on a click, Space and Enter, and not while disabled", () => {
    render(<Row />);
    const row = screen.getByRole("checkbox", { name: "Battery saver" });
    fireEvent.click(row);
    expect(row.getAttribute("aria-checked")).toBe("true");
    fireEvent.keyDown(row, { key: " " });
    expect(row.getAttribute("aria-checked")).toBe("false");
    fireEvent.keyDown(row, { key: "Enter" });
    expect(row.getAttribute("aria-checked")).toBe("true");
    fireEvent.keyDown(row, { key: "a" });
    expect(row.getAttribute("aria-checked")).toBe("true");
  });

  it("cannot be focused or flipped while disabled", () => {
    render(<Row disabled />);
    const row = screen.getByRole("checkbox", { name: "Battery saver" });
    fireEvent.click(row);
    fireEvent.keyDown(row, { key: " " });
    expect(row.getAttribute("aria-checked")).toBe("false");
    expect(row.getAttribute("tabindex")).toBe("-1");
  });
});
