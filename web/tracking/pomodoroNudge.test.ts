import { beforeEach, describe, expect, it } from "vitest";
import { countTrackingStart, pomodoroNudgeKey, trackingStartCount } from "./pomodoroNudge";

beforeEach(() => localStorage.clear());

describe("pomodoro nudge count", () => {
  it("counts per user, reads garbage as 0, drops the older key and ignores a missing user", () => {
    localStorage.setItem("pomodoroNudge.trackingCount", "9");
    localStorage.setItem(pomodoroNudgeKey(3), "junk");
    countTrackingStart(3);
    countTrackingStart(3);
    countTrackingStart(null);
    expect(localStorage.getItem("pomodoroNudge.trackingCount.3")).toBe("2");
    expect(localStorage.getItem("pomodoroNudge.trackingCount")).toBeNull();
    expect(trackingStartCount(4)).toBe(0);
  });
});
