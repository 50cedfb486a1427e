import { describe, expect, it, vi } from "vitest";
import { render, screen } from "@testing-library/react";
import type { Activity } from "@/foundation/api/records";

vi.mock("next/navigation", () => ({ useRouter: () => ({ push: vi.fn() }) }));
vi.mock("@/foundation/connectivity", () => ({ useDisplayedOnline: () => true }));

const { ActivityOptionsMenu } = await import("./activityOptions");

const reading = { id: 4, name: "Reading", trackable: true } as Activity;

describe("the activity options menu", () => {
  it("opens when the tile asks for it (a touch held and lifted in place), and only then", async () => {
    const { rerender } = render(<ActivityOptionsMenu activity={reading} openRequest={0} onDelete={() => undefined} />);
    expect(screen.queryByRole("menu")).toBeNull();
    rerender(<ActivityOptionsMenu activity={reading} openRequest={1} onDelete={() => undefined} />);
    expect(await screen.findByRole("menu")).toBeTruthy();
    expect(screen.getByRole("menuitem", { name: "Delete" })).toBeTruthy();
  });
});
