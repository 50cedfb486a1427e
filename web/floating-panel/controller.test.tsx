// The floating-panel controller against the in-memory shell: it opens the panel window with its options
// where it belongs, closes it when the setting goes off or the user signs out, and never opens one from
// the panel itself.
import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell } from "@/foundation/shell/fake";

const auth = { isInitializing: false, isLoading: false, isAuthenticated: true };
vi.mock("@/foundation/session/auth", () => ({ useAuth: () => auth }));
vi.mock("next/navigation", () => ({ usePathname: () => location.pathname }));

const { FloatingPanelController } = await import("./FloatingPanelController");
const { agreementsStanding } = await import("@/foundation/agreements");
const { floatingPanelSetting } = await import("@/tracking/desktop");

const flush = () =>
  act(async () => {
    for (let i = 0; i < 20; i++) await new Promise((r) => setTimeout(r, 0));
  });

let shell: FakeShell;
beforeEach(() => {
  localStorage.clear();
  Object.assign(auth, { isInitializing: false, isLoading: false, isAuthenticated: true });
  history.replaceState(null, "", "/track");
  for (const [key, value] of Object.entries({ availWidth: 1920, availHeight: 1080, width: 1920, height: 1080 }))
    Object.defineProperty(screen, key, { value, configurable: true });
  shell = installFakeShell("main");
});
afterEach(() => shell.uninstall());

describe("floating-panel controller", () => {
  it("opens the panel frameless, transparent, above, out of the taskbar and unfocused, 72 px tall at its place", async () => {
    localStorage.setItem("floating-panel-enabled", "true");
    localStorage.setItem("floating-panel-position", JSON.stringify({ x: 5000, y: 5000 }));
    render(<FloatingPanelController />);
    await flush();
    expect(shell.windows.get("floating-panel")?.options).toMatchObject({
      label: "floating-panel",
      url: "floating-panel.html",
      title: "Quenlo",
      width: 348,
      height: 72,
      minWidth: 348,
      maxWidth: 1872 + 28,
      minHeight: 72,
      x: 1572,
      y: 1008,
      resizable: true,
      maximizable: false,
      decorations: false,
      transparent: true,
      alwaysOnTop: true,
      skipTaskbar: true,
      focus: false,
      shadow: false,
    });
    const afterCreate = shell.calls.slice(shell.calls.findIndex((c) => c.command === "plugin:webview|create_webview_window"));
    expect(afterCreate.some((c) => c.command === "plugin:window|set_always_on_top" && c.args.label === "floating-panel")).toBe(true);
    expect(shell.calls.filter((c) => c.command === "set_floating_panel_pref").map((c) => c.args.enabled)).toEqual([true]);
  });

  it("closes the panel when the setting goes off, while the agreements dialog stands and when the user signs out", async () => {
    localStorage.setItem("floating-panel-enabled", "true");
    const view = render(<FloatingPanelController />);
    await flush();
    expect(shell.windows.has("floating-panel")).toBe(true);
    act(() => floatingPanelSetting.write(false));
    await flush();
    expect(shell.windows.has("floating-panel")).toBe(false);

    act(() => floatingPanelSetting.write(true));
    await flush();
    expect(shell.windows.has("floating-panel")).toBe(true);
    act(() => agreementsStanding.set(true));
    await flush();
    expect(shell.windows.has("floating-panel")).toBe(false);
    act(() => agreementsStanding.set(false));
    await flush();
    expect(shell.windows.has("floating-panel")).toBe(true);
    auth.isAuthenticated = false;
    view.rerender(<FloatingPanelController key="signed-out" />);
    await flush();
    expect(shell.windows.has("floating-panel")).toBe(false);
  });

  it("does nothing but report the setting from the panel's own page", async () => {
    shell.uninstall();
    shell = installFakeShell("floating-panel");
    history.replaceState(null, "", "/floating-panel");
    localStorage.setItem("floating-panel-enabled", "true");
    render(<FloatingPanelController />);
    await flush();
    expect(shell.calls.some((c) => c.command === "plugin:webview|create_webview_window")).toBe(false);
    expect(shell.calls.filter((c) => c.command === "set_floating_panel_pref").map((c) => c.args.enabled)).toEqual([true]);
  });

  it("reports a panel that cannot be created and opens it at the next change", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    let refuse = true;
    shell.handle("plugin:webview|create_webview_window", (args) => {
      if (refuse) throw "no display";
      shell.windows.set("floating-panel", { visible: true, options: args.options as Record<string, unknown> });
      return null;
    });
    localStorage.setItem("floating-panel-enabled", "true");
    render(<FloatingPanelController />);
    await flush();
    expect(warn).toHaveBeenCalledWith(expect.stringContaining("create the floating panel: no display"));
    refuse = false;
    act(() => floatingPanelSetting.write(false));
    act(() => floatingPanelSetting.write(true));
    await flush();
    expect(shell.windows.has("floating-panel")).toBe(true);
    warn.mockRestore();
  });
});
