import { useEffect } from "react";
import { act, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";

// The engines' loading gate against a stand-in session and a stand-in of the engines' module: nothing
// of the engines loads while nobody is signed in, and the page under the gate is mounted once when
// they arrive and then reads their values.
const session = { isAuthenticated: false, isInitializing: false };
let token: string | null = null;
const loaded = vi.fn();
const started = vi.fn(() => Promise.resolve());

vi.mock("@/foundation/session/auth", () => ({ useAuth: () => session }));
vi.mock("@/foundation/session/tokenStore", () => ({ TokenStore: { getAccessToken: () => token } }));
vi.mock("./engineRunner", () => {
  loaded();
  return {
    EngineRunner: ({ onTracking }: { onTracking(v: unknown): void }) => {
      useEffect(() => {
        // The engine arrives a moment after the page asked it for something.
        const timer = setTimeout(() => onTracking({ runningEntries: [{ id: 7 }], currentEntry: { id: 7 }, isLoading: false, startTracking: started }), 10);
        return () => clearTimeout(timer);
      }, [onTracking]);
      return null;
    },
  };
});

const { SignedInEngines } = await import("./SignedInEngines");
const { useTimeTracking, usePomodoro } = await import("./contexts");

let mounts = 0;
function Page() {
  const { currentEntry, isLoading, startTracking } = useTimeTracking();
  const { isActive } = usePomodoro();
  useEffect(() => {
    mounts++;
  }, []);
  // A tap as the page appears, before the engine runs.
  useEffect(() => {
    if (isLoading) startTracking(3).catch(() => undefined);
  }, [isLoading, startTracking]);
  return <p>{`entry ${currentEntry?.id ?? "none"} loading ${isLoading} pomodoro ${isActive}`}</p>;
}

beforeEach(() => {
  Object.assign(session, { isAuthenticated: false, isInitializing: false });
  token = null;
  mounts = 0;
});

describe("signed-in engines", () => {
  it("load nothing for a signed-out page, which reads the resting values", async () => {
    render(<SignedInEngines><Page /></SignedInEngines>);
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 20));
    });
    expect(screen.getByText("entry none loading false pomodoro false")).toBeTruthy();
    expect(loaded).not.toHaveBeenCalled();
  });

  it.each([
    { name: "a stored session being restored", start: { isAuthenticated: false, isInitializing: true }, stored: "t" },
    { name: "a signed-in user", start: { isAuthenticated: true, isInitializing: false }, stored: null },
  ])("load for $name; the page is mounted once, reads the engine's values, and a tap made before reaches it", async ({ start, stored }) => {
    started.mockClear();
    Object.assign(session, start);
    token = stored;
    render(<SignedInEngines><Page /></SignedInEngines>);
    await waitFor(() => expect(screen.getByText("entry 7 loading false pomodoro false")).toBeTruthy());
    expect(mounts).toBe(1);
    expect(started).toHaveBeenCalledWith(3);
  });
});
