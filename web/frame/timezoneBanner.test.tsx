import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";

// The banner against a stand-in session, device zone and profile update.
const state = { path: "/track", device: "America/New_York", profile: "Europe/Berlin" as string | undefined };
const updateUser = vi.fn();
const updateProfile = vi.fn();

vi.mock("next/navigation", () => ({ usePathname: () => state.path }));
vi.mock("@/foundation/format", () => ({ deviceTimeZone: () => state.device }));
vi.mock("@/foundation/api/client", () => ({ apiClient: { updateProfile: (...a: unknown[]) => updateProfile(...a) } }));
vi.mock("@/foundation/session/auth", () => ({
  useAuth: () => ({ isAuthenticated: true, user: { id: 1, timezone: state.profile }, updateUser }),
}));

const { TimezoneMismatchBanner, TIMEZONE_DISMISSED_KEY } = await import("./TimezoneMismatchBanner");

const banner = () => document.querySelector('[data-slot="timezone-banner"]');
const click = async (name: string) => {
  await act(async () => {
    fireEvent.click(screen.getByRole("button", { name }));
  });
};

beforeEach(() => {
  Object.assign(state, { path: "/track", device: "America/New_York", profile: "Europe/Berlin" });
  updateUser.mockReset();
  updateProfile.mockReset();
  sessionStorage.clear();
});

describe("time-zone banner", () => {
  it("names both zones; Keep current hides it for this device zone in this window", async () => {
    const view = render(<TimezoneMismatchBanner />);
    expect(banner()?.textContent).toMatch(
      /^Timezone mismatch detected\. Your device is set to New York \(.+\), but your profile uses Berlin \(.+\)\./,
    );
    await click("Keep current");
    expect(banner()).toBeNull();
    expect(sessionStorage.getItem(TIMEZONE_DISMISSED_KEY)).toBe("America/New_York");
    view.unmount();
    render(<TimezoneMismatchBanner />);
    expect(banner()).toBeNull();
  });

  it.each([
    ["equal zones", { profile: "America/New_York" }],
    ["UTC under two names", { device: "Etc/UTC", profile: "UTC" }],
    ["the floating panel", { path: "/floating-panel" }],
    ["a profile without a zone", { profile: undefined }],
  ])("stays hidden for %s", (_name, change) => {
    Object.assign(state, change);
    render(<TimezoneMismatchBanner />);
    expect(banner()).toBeNull();
  });

  it("Update timezone sends the device zone and hands the answer to the session; a failure shows beside the buttons", async () => {
    const answer = { id: 1, timezone: "America/New_York" };
    updateProfile.mockResolvedValueOnce(answer);
    render(<TimezoneMismatchBanner />);
    await click("Update timezone");
    expect(updateProfile).toHaveBeenCalledWith({ timezone: "America/New_York" });
    expect(updateUser).toHaveBeenCalledWith(answer);

    updateProfile.mockRejectedValueOnce(new Error("Unknown time zone."));
    await click("Update timezone");
    expect(screen.getByText("Unknown time zone.")).toBeTruthy();

    updateProfile.mockRejectedValueOnce(new Error(""));
    await click("Update timezone");
    expect(screen.getByText("Failed to update timezone")).toBeTruthy();
  });
});
