import { afterEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import type { Activity } from "@/foundation/api/records";

vi.mock("next/navigation", () => ({ useRouter: () => ({ push: vi.fn() }) }));
vi.mock("@/foundation/connectivity", () => ({ useDisplayedOnline: () => true }));

const { ActivityOptionsMenu } = await import("./activityOptions");

const reading = { id: 4, name: "Reading", trackable: true } as Activity;

function OnTile({ openRequest = 0, onTileClick }: { openRequest?: number; onTileClick?: () => void }) {
  return (
    <div role="button" data-activity-id={4} onClick={onTileClick}>
      <ActivityOptionsMenu activity={reading} openRequest={openRequest} onDelete={() => undefined} />
    </div>
  );
}

const touch = (trigger: HTMLElement, type: string) =>
  fireEvent(
    trigger,
    Object.assign(new Event(type, { bubbles: true, cancelable: true }), { pointerId: 1, pointerType: "touch", button: 0, clientX: 0, clientY: 0 }),
  );

describe("the activity options menu", () => {
  afterEach(() => vi.useRealTimers());

  it("opens when the tile asks for it (a touch held and lifted in place), and only then", async () => {
    const { rerender } = render(<OnTile />);
    expect(screen.queryByRole("menu")).toBeNull();
    rerender(<OnTile openRequest={1} />);
    expect(await screen.findByRole("menu")).toBeTruthy();
    expect(screen.getByRole("menuitem", { name: "Delete" })).toBeTruthy();
  });

  it.each([
    ["a 400 ms touch opens the menu", 400, true, 0],
    ["a short touch is a tap on the tile, not the menu", 200, false, 1],
  ])("%s", (_name, holdMs, opens, taps) => {
    vi.useFakeTimers();
    const onTileClick = vi.fn();
    render(<OnTile onTileClick={onTileClick} />);
    const trigger = screen.getByRole("button", { name: "Activity options" });
    touch(trigger, "pointerdown");
    expect(screen.queryByRole("menu")).toBeNull();
    act(() => vi.advanceTimersByTime(holdMs));
    touch(trigger, "pointerup");
    act(() => vi.advanceTimersByTime(50));
    expect(screen.queryByRole("menu") !== null).toBe(opens);
    expect(onTileClick).toHaveBeenCalledTimes(taps);
  });
});
