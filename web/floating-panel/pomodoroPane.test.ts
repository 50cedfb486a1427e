// The pomodoro pane's texts and its choice of the session to time.
import { describe, expect, it } from "vitest";
import type { TimeEntry } from "@/foundation/api/records";
import { defaultPomodoroSettings } from "@/tracking/pomodoro";
import { sessionToTime, settingsLine, skipLabel } from "./PanelPomodoroPane";

const entry = (id: number, start: string) => ({ id, activity_id: id * 10, start_time: start }) as TimeEntry;

describe("pomodoro pane", () => {
  it("reads the settings line in whole minutes", () => {
    expect(settingsLine({ ...defaultPomodoroSettings, focusDurationMs: 1_500_000, shortBreakDurationMs: 300_000, longBreakDurationMs: 900_000 })).toBe(
      "25 min focus \u00b7 5 min break \u00b7 15 min long",
    );
  });

  it.each([
    ["the newest running entry", null, 2],
    ["the one chosen in the list", 1, 1],
    ["the newest when the chosen one stopped", 9, 2],
  ])("times %s", (_, chosen, id) => {
    const running = [entry(1, "2026-12-01T09:00:00Z"), entry(2, "2026-12-01T09:30:00Z")];
    expect(sessionToTime(running, chosen)?.id).toBe(id);
  });

  it.each([
    ["short_break", "Reading", true, "Skip - keep what is tracked"],
    ["focus", "Reading", true, "Skip - back to Reading"],
    ["focus", "Reading", false, "Skip - keep what is tracked"],
    ["focus", null, true, "Skip - keep what is tracked"],
  ] as const)("a waiting %s (focus activity %s, differs %s) offers %s", (phase, name, differs, label) => {
    expect(skipLabel(phase, name, differs)).toBe(label);
  });
});
