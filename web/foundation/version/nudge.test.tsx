// The nudge, the block and the About panel against a policy and release service on loopback, each test in
// a freshly loaded page (fresh modules, as after a reload).
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

// Every test loads a fresh page (all modules again, React included): more than the default 5 s on a
// busy machine.
vi.setConfig({ testTimeout: 30_000 });
import { json, startLoopbackServer, type LoopbackServer } from "../testing/loopbackServer";

const nav = { path: "/track" };
vi.mock("next/navigation", () => ({
  usePathname: () => nav.path,
  useRouter: () => ({ push: vi.fn(), replace: vi.fn() }),
}));

let server: LoopbackServer;
let policy: Record<string, unknown>;
let release: Record<string, unknown>;
beforeAll(async () => {
  server = await startLoopbackServer();
  server.handle((req, res) => {
    if (req.path === "version-policy/") return json(res, 200, policy);
    if (req.path === "desktop-version/") return json(res, 200, release);
    json(res, 404, {});
  });
});
afterAll(() => server.close());

beforeEach(() => {
  localStorage.clear();
  // The requests go to the loopback service through the developer override.
  localStorage.setItem("qn_dev_mode", "true");
  localStorage.setItem("qn_dev_api_url", server.base);
  server.log.length = 0;
  nav.path = "/track";
  policy = { linux: { recommended_version: "2.18.0", supported_version: "2.0.0" } };
  release = { linux: { version: "2.17.0", download_url: "https://quenlo.live/download/linux" } };
});
afterEach(() => {
  vi.useRealTimers();
});

/** A page: fresh modules, the shell's bridge, and the two overlays mounted as the frame mounts them. */
async function openPage() {
  vi.resetModules();
  const rtl = await import("@testing-library/react");
  const { installFakeShell } = await import("../shell/fake");
  const shell = installFakeShell();
  const version = await import("./index");
  const limits = await import("../api/limits");
  const { BackStackProvider, useBackStack } = await import("../backstack/BackStackProvider");
  let stack: ReturnType<typeof useBackStack> = null;
  function Probe() {
    stack = useBackStack();
    return null;
  }
  const view = rtl.render(
    <BackStackProvider>
      <Probe />
      <version.VersionNudge />
      <version.UnsupportedVersionBlock />
    </BackStackProvider>,
  );
  return { ...rtl, view, shell, version, limits, stack: () => stack!, cleanup: () => shell.uninstall() };
}

const policyRequests = () => server.log.filter((r) => r.path === "version-policy/");

describe("version nudge", () => {
  it("shows for an outdated version, comes back after 5, 3 and then 1 day, and opens the download page", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    const start = Date.UTC(2025, 5, 1, 9);
    vi.setSystemTime(start);
    const page = await openPage();
    try {
      const { screen, act, fireEvent } = page;
      await screen.findByText("This version is no longer supported");
      expect(screen.getByText(/You are running Quenlo 2\.17\.0, which we no longer support\./)).toBeTruthy();
      expect(JSON.parse(localStorage.getItem("qn-version-nudge")!)).toEqual({ threshold: "2.18.0", shown: 1, lastShownAt: start });
      expect(policyRequests()[0].headers).toMatchObject({ "x-client-type": "linux", "x-client-version": "2.17.0" });
      expect(policyRequests()[0].headers.authorization).toBeUndefined();
      expect(page.stack().size()).toBe(1);
      fireEvent.click(screen.getByRole("button", { name: "Later" }));
      expect(screen.queryByText("This version is no longer supported")).toBeNull();
      expect(page.stack().size()).toBe(0);

      // [days after the last showing, shown again]: a focus 6 hours after the last check checks again
      let last = start;
      for (const [days, shows] of [
        [4.7, false],
        [5, true],
        [2.7, false],
        [3, true],
        [1, true],
        [1, true],
      ] as const) {
        vi.setSystemTime(last + days * 86_400_000);
        const before = policyRequests().length;
        await act(async () => {
          window.dispatchEvent(new Event("focus"));
        });
        await vi.waitFor(() => expect(policyRequests().length).toBe(before + 1));
        if (!shows) {
          await act(() => new Promise((r) => setTimeout(r, 30)));
          expect(screen.queryByText("This version is no longer supported")).toBeNull();
          continue;
        }
        await screen.findByText("This version is no longer supported");
        last = Date.now();
        fireEvent.click(screen.getByRole("button", { name: "Later" }));
      }
      expect(JSON.parse(localStorage.getItem("qn-version-nudge")!).shown).toBe(5);

      // a new recommended version shows at once and counts on
      policy = { linux: { recommended_version: "2.19.0", supported_version: "2.0.0" } };
      vi.setSystemTime(last + 0.3 * 86_400_000);
      await act(async () => {
        window.dispatchEvent(new Event("focus"));
      });
      await screen.findByText("This version is no longer supported");
      expect(JSON.parse(localStorage.getItem("qn-version-nudge")!)).toMatchObject({ threshold: "2.19.0", shown: 6 });
      fireEvent.click(screen.getByRole("button", { name: "Update" }));
      expect(page.shell.calls.filter((c) => c.command === "open_url").map((c) => c.args.url)).toEqual(["https://quenlo.live/linux"]);
      expect(screen.queryByText("This version is no longer supported")).toBeNull();

      // current again: the record goes
      policy = { linux: { recommended_version: "2.17.0", supported_version: "2.0.0" } };
      vi.setSystemTime(Date.now() + 0.3 * 86_400_000);
      await act(async () => {
        window.dispatchEvent(new Event("focus"));
      });
      await vi.waitFor(() => expect(localStorage.getItem("qn-version-nudge")).toBeNull());
    } finally {
      page.cleanup();
    }
  });

  it("keeps the standing when an answer gives no result", async () => {
    policy = { linux: { recommended_version: "soon", supported_version: "later" } };
    const page = await openPage();
    try {
      await vi.waitFor(() => expect(policyRequests()).toHaveLength(1));
      await page.act(() => new Promise((r) => setTimeout(r, 30)));
      expect(page.screen.queryByText("This version is no longer supported")).toBeNull();
      expect(localStorage.getItem("qn-version-nudge")).toBeNull();
    } finally {
      page.cleanup();
    }
  });
});

describe("update block", () => {
  it.each([
    ["an unsupported standing", { linux: { recommended_version: "2.20.0", supported_version: "2.18.0" } }, null, "This version of Quenlo no longer works. Please update to the latest version to continue."],
    ["a 426 answer of any request", { linux: { recommended_version: "2.17.0", supported_version: "2.0.0" } }, { detail: "Please update Quenlo now." }, "Please update Quenlo now."],
  ])("shows for %s, holds the back stack and offers the download", async (_, answer, refusal, detail) => {
    policy = answer;
    const page = await openPage();
    try {
      const { screen, act, fireEvent } = page;
      if (refusal) act(() => page.limits.raiseUpgradeRequired(refusal));
      await screen.findByText("Time to update");
      expect(screen.getByText(detail)).toBeTruthy();
      expect(
        screen.getByText(
          "You are running version 2.17.0. Anything you have tracked on this device is safe and will be sent once you have updated.",
        ),
      ).toBeTruthy();
      expect(page.stack().closeTop()).toBe("held");
      // no nudge under the block
      expect(screen.queryByText("This version is no longer supported")).toBeNull();
      fireEvent.click(screen.getByRole("button", { name: "Update Quenlo" }));
      expect(page.shell.calls.some((c) => c.command === "open_url" && c.args.url === "https://quenlo.live/linux")).toBe(true);
    } finally {
      page.cleanup();
    }
  });

  it("never shows on the floating panel, which sends no check", async () => {
    nav.path = "/floating-panel";
    policy = { linux: { recommended_version: "2.20.0", supported_version: "2.18.0" } };
    const page = await openPage();
    try {
      page.act(() => page.limits.raiseUpgradeRequired({ detail: "Update." }));
      await page.act(() => new Promise((r) => setTimeout(r, 50)));
      expect(page.screen.queryByText("Time to update")).toBeNull();
      expect(policyRequests()).toHaveLength(0);
    } finally {
      page.cleanup();
    }
  });
});

describe("simulation", () => {
  it("pretends a standing from the stored key or the window function, for the windows download page", async () => {
    policy = { linux: { recommended_version: "2.17.0", supported_version: "2.0.0" } };
    localStorage.setItem("qn_simulate_version", "outdated");
    const page = await openPage();
    try {
      const { screen, act, fireEvent } = page;
      await screen.findByText("This version is no longer supported");
      fireEvent.click(screen.getByRole("button", { name: "Later" }));
      act(() => window.__qnSimulateVersion?.("unsupported"));
      await screen.findByText("Time to update");
      expect(localStorage.getItem("qn_simulate_version")).toBe("unsupported");
      act(() => window.__qnSimulateVersion?.(null));
      expect(screen.queryByText("Time to update")).toBeNull();
      expect(localStorage.getItem("qn_simulate_version")).toBeNull();
    } finally {
      page.cleanup();
    }
  });
});

describe("about panel", () => {
  it("shows an available update with its https download, and lets the user check again", async () => {
    release = { linux: { version: "2.18.1", download_url: "https://quenlo.live/download/2.18.1" } };
    vi.resetModules();
    const { render, screen, fireEvent, act } = await import("@testing-library/react");
    const { installFakeShell } = await import("../shell/fake");
    const { ToastProvider } = await import("../toast/ToastProvider");
    const shell = installFakeShell();
    const { AboutPanel, checkForUpdates } = await import("./index");
    try {
      render(
        <ToastProvider>
          <AboutPanel />
        </ToastProvider>,
      );
      expect(screen.getByText("Quenlo")).toBeTruthy();
      expect(screen.getByText("Version 2.17.0")).toBeTruthy();
      await screen.findByText("Version 2.18.1 is available");
      const asked = server.log.filter((r) => r.path === "desktop-version/");
      expect(asked).toHaveLength(1);
      expect(asked[0].headers["x-client-version"]).toBe("2.17.0");
      expect(asked[0].headers["x-client-type"]).toBeUndefined();
      fireEvent.click(screen.getByRole("button", { name: "Download Update" }));
      expect(shell.calls.filter((c) => c.command === "open_url").map((c) => c.args.url)).toEqual(["https://quenlo.live/download/2.18.1"]);

      // an answer over plain http is no result: the last good one stays
      release = { linux: { version: "2.19.0", download_url: "http://quenlo.live/download/2.19.0" } };
      await act(() => checkForUpdates());
      expect(server.log.filter((r) => r.path === "desktop-version/")).toHaveLength(2);
      expect(screen.getByText("Version 2.18.1 is available")).toBeTruthy();
    } finally {
      shell.uninstall();
    }
  });

  it("says up to date and checks again on request", async () => {
    vi.resetModules();
    const { render, screen, fireEvent } = await import("@testing-library/react");
    const { ToastProvider } = await import("../toast/ToastProvider");
    const { AboutPanel } = await import("./index");
    render(
      <ToastProvider>
        <AboutPanel showHeading={false} />
      </ToastProvider>,
    );
    expect(screen.queryByText("Quenlo")).toBeNull();
    await screen.findByText("You're up to date");
    release = { linux: { version: "2.18.0", download_url: "https://quenlo.live/d" } };
    fireEvent.click(screen.getByRole("button", { name: "Check again" }));
    await screen.findByText("Version 2.18.0 is available");
    expect(server.log.filter((r) => r.path === "desktop-version/")).toHaveLength(2);
  });
});
