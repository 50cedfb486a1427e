import { useEffect, type ReactNode } from "react";
import { act, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";

// The engines' loading gate against a stand-in session and a stand-in of the engines' module: nothing
// of the engines loads while nobody is signed in (the page reads the resting values), and a signed-in
// page is drawn once, inside the engines, when they arrive.
const session = { isAuthenticated: false, isInitializing: false };
let token: string | null = null;
const loaded = vi.fn();

vi.mock("@/foundation/session/auth", () => ({ useAuth: () => session }));
vi.mock("@/foundation/session/tokenStore", () => ({ TokenStore: { getAccessToken: () => token } }));
vi.mock("./engineRunner", async () => {
  loaded();
  const { TimeTrackingContext } = await import("./contexts");
  return {
    EngineRunner: ({ children }: { children: ReactNode }) => (
      <TimeTrackingContext.Provider value={{ runningEntries: [{ id: 7 }], currentEntry: { id: 7 }, isLoading: false } as never}>
        {children}
      </TimeTrackingContext.Provider>
    ),
  };
});

const { SignedInEngines } = await import("./SignedInEngines");
const { useTimeTracking, usePomodoro } = await import("./contexts");

let mounts: string[] = [];
function Page() {
  const { currentEntry, isLoading } = useTimeTracking();
  const text = `entry ${currentEntry?.id ?? "none"} loading ${isLoading}`;
  useEffect(() => {
    mounts.push(text);
    // Mounted with what it first showed; a page drawn again would be counted again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  return <p>{text}</p>;
}
function PomodoroReader() {
  return <p>{`pomodoro ${usePomodoro().isActive}`}</p>;
}

beforeEach(() => {
  Object.assign(session, { isAuthenticated: false, isInitializing: false });
  token = null;
  mounts = [];
});

describe("signed-in engines", () => {
  it("load nothing for a signed-out page, which reads the resting values", async () => {
    render(
      <SignedInEngines>
        <Page />
        <PomodoroReader />
      </SignedInEngines>,
    );
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 20));
    });
    expect(screen.getByText("entry none loading false")).toBeTruthy();
    expect(screen.getByText("pomodoro false")).toBeTruthy();
    expect(loaded).not.toHaveBeenCalled();
  });

  it.each([
    { name: "a stored session being restored", start: { isAuthenticated: false, isInitializing: true }, stored: "t" },
    { name: "a signed-in user", start: { isAuthenticated: true, isInitializing: false }, stored: null },
  ])("load for $name; the page is drawn inside them, once", async ({ start, stored }) => {
    Object.assign(session, start);
    token = stored;
    render(<SignedInEngines><Page /></SignedInEngines>);
    await waitFor(() => expect(screen.getByText("entry 7 loading false")).toBeTruthy());
    // The first drawing matches the page's HTML; after it the page waits for the engines.
    expect(mounts).toEqual(["entry none loading false", "entry 7 loading false"]);
  });
});
