import { beforeEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";

// The sidebar against stand-ins of what it reads: the path, the session, connectivity, the tracking
// and pomodoro engines.
const state = {
  path: "/track",
  online: true,
  user: { pomodoro_enabled: false } as { pomodoro_enabled?: boolean },
  currentEntry: null as null | { id: number },
  pomodoroActive: false,
  updateAvailable: false,
};
const togglePomodoro = vi.fn();

vi.mock("next/navigation", () => ({ usePathname: () => state.path, useRouter: () => ({ push: vi.fn(), replace: vi.fn() }) }));
vi.mock("@/foundation/session/auth", () => ({
  useAuth: () => ({ isAuthenticated: true, isLoading: false, user: state.user, logout: vi.fn() }),
}));
vi.mock("@/foundation/connectivity", () => ({ useDisplayedOnline: () => state.online }));
vi.mock("@/foundation/theme/ThemeProvider", () => ({ useThemeSwitch: () => ({ isDark: false, toggle: vi.fn(), mounted: true }) }));
vi.mock("@/tracking/contexts", () => ({
  useTimeTracking: () => ({ currentEntry: state.currentEntry }),
  usePomodoro: () => ({ isActive: state.pomodoroActive, togglePomodoro }),
}));
vi.mock("@/foundation/version", () => ({
  useUpdateCheck: () => ({ updateAvailable: state.updateAvailable }),
  AboutLogo: () => null,
  AboutPanel: ({ showHeading }: { showHeading?: boolean }) => <p>About panel{showHeading === false ? " without heading" : ""}</p>,
}));

const { DesktopSidebar } = await import("./DesktopSidebar");

const link = (label: string) => screen.getByRole("link", { name: label });
const dotIn = (element: HTMLElement) => element.querySelector('[data-slot="pulsing-dot"]') !== null;

beforeEach(() => {
  Object.assign(state, {
    path: "/track",
    online: true,
    user: { pomodoro_enabled: false },
    currentEntry: null,
    pomodoroActive: false,
    updateAvailable: false,
  });
  togglePomodoro.mockReset();
});

describe("desktop sidebar", () => {
  it("lists the five routes in order and marks the one the path belongs to", () => {
    state.path = "/weekly";
    render(<DesktopSidebar />);
    const entries = screen
      .getAllByRole("link")
      .map((a) => [a.getAttribute("aria-label"), a.getAttribute("href")])
      .filter(([label]) => label !== "Quenlo");
    expect(entries).toEqual([
      ["Track", "/track"],
      ["History", "/history"],
      ["Statistics", "/statistics"],
      ["Settings", "/settings"],
      ["Profile", "/profile"],
    ]);
    expect(link("Statistics").getAttribute("aria-current")).toBe("page");
    expect(link("Track").getAttribute("aria-current")).toBeNull();
  });

  it("marks History and Statistics unavailable while offline, and only those", () => {
    state.online = false;
    render(<DesktopSidebar />);
    const disabled = ["Track", "History", "Statistics", "Settings", "Profile"].filter(
      (label) => link(label).getAttribute("aria-disabled") === "true",
    );
    expect(disabled).toEqual(["History", "Statistics"]);
  });

  it("carries the running dot on Track while an entry runs", () => {
    const view = render(<DesktopSidebar />);
    expect(dotIn(link("Track"))).toBe(false);
    state.currentEntry = { id: 7 };
    view.rerender(<DesktopSidebar />);
    expect(dotIn(link("Track"))).toBe(true);
  });

  it("shows the pomodoro switch only to a user with pomodoro on; it toggles and shows a running pomodoro", () => {
    const view = render(<DesktopSidebar />);
    expect(screen.queryByRole("button", { name: "Pomodoro" })).toBeNull();

    state.user = { pomodoro_enabled: true };
    view.rerender(<DesktopSidebar />);
    const button = screen.getByRole("button", { name: "Pomodoro" });
    expect(dotIn(button)).toBe(false);
    fireEvent.click(button);
    expect(togglePomodoro).toHaveBeenCalledTimes(1);

    state.pomodoroActive = true;
    view.rerender(<DesktopSidebar />);
    expect(dotIn(screen.getByRole("button", { name: "Pomodoro" }))).toBe(true);
  });

  it("opens the About dialog from its button, which carries a blue dot while an update is out", async () => {
    const view = render(<DesktopSidebar />);
    const about = () => screen.getByRole("button", { name: "About" });
    expect(about().querySelector('[data-slot="update-dot"]')).toBeNull();
    state.updateAvailable = true;
    view.rerender(<DesktopSidebar />);
    expect(about().querySelector('[data-slot="update-dot"]')).not.toBeNull();
    fireEvent.click(about());
    const dialog = await screen.findByRole("dialog", { name: "Quenlo" });
    expect(dialog.textContent).toContain("About panel without heading");
  });
});
