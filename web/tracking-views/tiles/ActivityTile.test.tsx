import { describe, expect, it } from "vitest";
import { render, screen } from "@testing-library/react";
import type { Activity, ActivityGoal } from "@/foundation/api/records";
import { ActivityTile, tileFigures } from "./ActivityTile";

const goal = (goalType: ActivityGoal["goalType"], targetMinutes: number): ActivityGoal => ({ goalType, targetMinutes, periodType: "daily" });
const activity = (g: ActivityGoal | null, seconds = 0): Activity =>
  ({
    id: 4,
    name: "Reading",
    icon: null,
    icon_color: null,
    trackable: true,
    goal: g,
    todayTrackedTime: { hours: Math.floor(seconds / 3600), minutes: Math.floor((seconds % 3600) / 60), seconds: seconds % 60 },
  }) as Activity;

describe("tile figures", () => {
  it.each([
    ["a goal, time and time left: small icon", goal("minimum", 60), 1800, false, true, { iconSize: 26, status: "danger", remaining: "30m left" }],
    ["without time left: full icon", goal("minimum", 60), 1800, false, false, { iconSize: 32 }],
    ["running without a goal: grey fill at 20 %", null, 0, true, true, { status: "none", fillHeight: "calc(20% + 4px)", fillOpacity: 0.15 }],
    ["minimum 60 with 45 tracked", goal("minimum", 60), 2700, false, false, { status: "warning", fillHeight: "calc(75% + 4px)", fillOpacity: 0.2 }],
    ["maximum 30 with 45 tracked", goal("maximum", 30), 2700, false, false, { status: "danger", fillHeight: "calc(100% + 4px)", fillOpacity: 0.35 }],
    ["idle without a goal", null, 120, false, true, { status: "none", fillHeight: "calc(0% + 4px)", fillOpacity: 0.05, remaining: null }],
  ] as const)("%s", (_n, g, seconds, running, showRemaining, expected) => {
    const f = tileFigures({ activity: { goal: g }, seconds, running, tileSize: 100, showRemaining });
    expect(f).toMatchObject(expected);
  });
});

describe("the tile", () => {
  it.each([
    [3599, "59:59"],
    [3600, "1:00:00"],
  ])("shows %s seconds as %s", (seconds, text) => {
    render(<ActivityTile activity={activity(null, seconds)} running={false} runningStart={null} tileSize={100} discColours={["#3b82f6"]} />);
    expect(screen.getByTestId("tile-time").textContent).toBe(text);
  });

  it.each([
    [goal("maximum", 90), "1h 30mmax"],
    [goal("minimum", 120), "2hmin"],
    [goal("exact", 45), "45mexact"],
  ])("reads the goal line of %j", (g, text) => {
    const { container } = render(<ActivityTile activity={activity(g)} running={false} runningStart={null} tileSize={100} discColours={[]} />);
    expect(container.querySelector("[role=button] > div:nth-child(2) > div")?.textContent).toBe(text);
  });

  it("is named after the activity, has no native tooltip over its clock, and marks a running activity", () => {
    render(<ActivityTile activity={activity(null)} running runningStart={new Date().toISOString()} tileSize={100} discColours={[]} />);
    const tile = screen.getByRole("button", { name: "Reading" });
    expect(tile.closest("[title]")).toBeNull();
    expect(tile.getAttribute("data-running")).toBe("true");
    expect(tile.querySelectorAll(".tile-bubble")).toHaveLength(5);
  });
});
