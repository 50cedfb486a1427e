import { act, render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { AuthProvider } from "@/foundation/session/auth";
import { TimeTrackingProvider, useTimeTracking, type TimeTrackingValue } from "./TimeTrackingProvider";

describe("TimeTrackingProvider inside the sign-in session", () => {
  it("mounts signed out with an empty, settled state and no channel", async () => {
    let value: TimeTrackingValue | null = null;
    function Probe() {
      value = useTimeTracking();
      return null;
    }
    render(
      <AuthProvider>
        <TimeTrackingProvider>
          <Probe />
        </TimeTrackingProvider>
      </AuthProvider>,
    );
    await act(async () => {
      await new Promise((r) => setTimeout(r, 20));
    });
    expect(value).toMatchObject({ runningEntries: [], currentEntry: null, isLoading: false, error: null, isWebSocketConnected: false });
    expect(value!.wsSend({ type: "ping" })).toBe(false);
  });
});
