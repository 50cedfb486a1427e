import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { apiClient } from "@/foundation/api/client";
import { setApiReachable } from "@/foundation/connectivity";
import { ActivityPicker } from "./ActivityPicker";
import { ActivitySelector } from "./ActivitySelector";
import { pickerActivity } from "./pickerTesting";

const act_ = pickerActivity;
const activities = [act_(1, "Work", { trackable: false }), act_(2, "Coding", { parent_id: 1 }), act_(3, "Reading"), act_(4, "Gym")];

const optionNames = () => screen.queryAllByRole("option").map((o) => o.textContent);
const highlighted = () => screen.getAllByRole("option").find((o) => o.getAttribute("aria-selected") === "true")?.textContent;

let clock = Date.parse("2026-03-02T10:00:00Z");
beforeEach(() => {
  setApiReachable(true);
  // An hour passes between tests, so each one asks for the suggestion lists again.
  clock += 3_600_000;
  vi.spyOn(Date, "now").mockImplementation(() => clock);
  vi.spyOn(apiClient, "getRecentActivityIds").mockResolvedValue([]);
  vi.spyOn(apiClient, "getAroundNowActivityIds").mockResolvedValue([]);
  vi.spyOn(apiClient, "getNextActivityIds").mockResolvedValue([]);
});

describe("ActivityPicker", () => {
  // First: the window's suggestion cache is still empty, as it is before any list has arrived.
  it("shows the list without suggestions when a list cannot be had", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(apiClient, "getRecentActivityIds").mockRejectedValue(new TypeError("Failed to fetch"));
    vi.spyOn(apiClient, "getAroundNowActivityIds").mockRejectedValue(new TypeError("Failed to fetch"));
    render(<ActivityPicker activities={activities} onChange={() => {}} showNoneOption={false} trackableOnly />);
    await waitFor(() => expect(optionNames()).toEqual(["Coding", "Gym", "Reading"]));
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("waits for the suggestion lists in the recent view, then puts the likely next first", async () => {
    let answerRecent!: (ids: number[]) => void;
    vi.spyOn(apiClient, "getRecentActivityIds").mockReturnValue(new Promise((resolve) => (answerRecent = resolve)));
    vi.spyOn(apiClient, "getAroundNowActivityIds").mockResolvedValue([4]);
    vi.spyOn(apiClient, "getNextActivityIds").mockResolvedValue([3]);
    render(<ActivityPicker activities={activities} onChange={() => {}} contextActivityId={2} showNoneOption={false} />);
    expect(screen.getByRole("status", { name: "Loading suggestions" })).toBeTruthy();
    expect(apiClient.getNextActivityIds).toHaveBeenCalledWith(2);
    await act(async () => answerRecent([2]));
    expect(optionNames()).toEqual(["Reading", "Gym", "Coding", "Work"]);
    expect(screen.getByText("Likely next")).toBeTruthy();
  });

  it("drives the highlight with the keyboard over the rows that can be chosen, and takes one with Enter", async () => {
    const onChange = vi.fn();
    const onRequestClose = vi.fn();
    const outside = vi.fn();
    render(
      <div onKeyDown={outside}>
        <ActivityPicker
          activities={activities}
          value={3}
          onChange={onChange}
          onRequestClose={onRequestClose}
          defaultView="tree"
          trackableOnly
        />
      </div>,
    );
    const search = screen.getByRole("combobox");
    expect(document.activeElement).toBe(search);
    expect(optionNames()).toEqual(["None", "Gym", "Reading", "Work", "└Coding"]);
    expect(screen.getAllByRole("option")[2].getAttribute("data-chosen")).toBe("true");
    expect(highlighted()).toBe("None");
    const keys = ["ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown", "ArrowUp"];
    const seen = keys.map((key) => {
      fireEvent.keyDown(search, { key });
      return highlighted();
    });
    // Work cannot be chosen: the highlight jumps over it, and stays on the last row.
    expect(seen).toEqual(["Gym", "Reading", "└Coding", "└Coding", "Reading"]);
    fireEvent.keyDown(search, { key: "Enter" });
    expect(onChange).toHaveBeenCalledWith(3);
    expect(onRequestClose).toHaveBeenCalledTimes(1);

    fireEvent.keyDown(search, { key: "Escape" });
    expect(onRequestClose).toHaveBeenCalledTimes(2);
    expect(outside.mock.calls.some(([e]) => e.key === "Escape")).toBe(false);
  });

  it("goes back to the first row on a new search or view, and takes None as nothing", async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<ActivityPicker activities={activities} onChange={onChange} defaultView="az" />);
    fireEvent.keyDown(screen.getByRole("combobox"), { key: "ArrowDown" });
    expect(highlighted()).toBe("Coding");
    await user.type(screen.getByRole("combobox"), "in");
    expect(optionNames()).toEqual(["None", "Coding", "Reading"]);
    expect(highlighted()).toBe("None");
    await user.click(screen.getByRole("tab", { name: "Tree" }));
    expect(optionNames()).toEqual(["None", "Reading", "└Coding"]);
    await user.hover(screen.getAllByRole("option")[2]);
    expect(highlighted()).toBe("└Coding");
    await user.click(screen.getAllByRole("option")[0]);
    expect(onChange).toHaveBeenCalledWith(null);
  });

  it("says so when nothing matches, and hides the tabs when the view is locked", async () => {
    render(<ActivityPicker activities={activities} onChange={() => {}} lockView defaultView="tree" showNoneOption={false} emptyText="Nothing here" />);
    expect(screen.queryByRole("tablist")).toBeNull();
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "zzz" } });
    expect(screen.getByText("Nothing here")).toBeTruthy();
  });
});

describe("ActivitySelector", () => {
  it.each([
    ["the placeholder when nothing is chosen", null, "Select activity..."],
    ["the chosen activity", 4, "Gym"],
    ["None for an activity that was deleted", 99, "None"],
  ])("shows %s on the trigger", (_case, value, text) => {
    render(<ActivitySelector activities={activities} value={value} onChange={() => {}} />);
    expect(screen.getByRole("combobox").textContent).toBe(text);
  });

  it("opens a popover from the trigger and reports closing after a choice", async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    const onOpenChange = vi.fn();
    render(<ActivitySelector activities={activities} value={null} onChange={onChange} onOpenChange={onOpenChange} defaultView="az" />);
    await user.click(screen.getByRole("combobox"));
    const list = await screen.findByRole("listbox");
    await user.click(within(list).getByRole("option", { name: "Reading" }));
    expect(onChange).toHaveBeenCalledWith(3);
    expect(onOpenChange.mock.calls).toEqual([[true], [false]]);
    await waitFor(() => expect(screen.queryByRole("listbox")).toBeNull());
  });

  it("draws a centred panel with its title and no trigger", async () => {
    const onOpenChange = vi.fn();
    render(<ActivitySelector activities={activities} anchor="center" open title="Replace activity" onChange={() => {}} onOpenChange={onOpenChange} />);
    const dialog = screen.getByRole("dialog");
    expect(within(dialog).getByText("Replace activity")).toBeTruthy();
    expect(screen.getAllByRole("combobox")).toHaveLength(1); // the search field only
    fireEvent.keyDown(within(dialog).getByRole("combobox"), { key: "Escape" });
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });
});
