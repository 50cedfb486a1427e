// The desktop device settings and their controllers, against the in-memory shell.
import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell } from "@/foundation/shell/fake";
import { ThemeProvider } from "@/foundation/theme/ThemeProvider";
import {
  CloseToTrayController,
  StartWithOSKeeper,
  WindowThemeSync,
  closeToTraySetting,
  decideStartWithOS,
  deviceFlagSetting,
  menuBarTimeSetting,
  reconcileStartWithOS,
  resetTrayAvailability,
  startWithOSIntentKey,
  useFloatingPanelEnabled,
  useFloatingPanelSetting,
} from "./index";

vi.mock("next/navigation", () => ({ usePathname: () => location.pathname }));

const flush = () => act(async () => {
  for (let i = 0; i < 10; i++) await new Promise((r) => setTimeout(r, 0));
});

let shell: FakeShell | null = null;
beforeEach(() => {
  localStorage.clear();
  resetTrayAvailability();
});
afterEach(() => {
  shell?.uninstall();
  shell = null;
});

describe("device flag settings", () => {
  it.each([
    ["close to tray", closeToTraySetting, null, false],
    ["close to tray", closeToTraySetting, "true", true],
    ["close to tray", closeToTraySetting, "TRUE", false],
    ["close to tray", closeToTraySetting, "1", false],
    ["menu-bar time", menuBarTimeSetting, null, true],
    ["menu-bar time", menuBarTimeSetting, "false", false],
    ["menu-bar time", menuBarTimeSetting, "", false],
  ])("%s reads %j as %s", (_, setting, stored, expected) => {
    if (stored !== null) localStorage.setItem(setting.key, stored);
    expect(setting.read()).toBe(expected);
  });

  it("announces a write in this window by its event and hears the other window by the storage event", () => {
    const flag = deviceFlagSetting("some-flag", "some-flag-changed", true);
    const heard: boolean[] = [];
    const events: unknown[] = [];
    const onEvent = (e: Event) => events.push((e as CustomEvent).detail);
    window.addEventListener("some-flag-changed", onEvent);
    const stop = flag.subscribe((v) => heard.push(v));

    flag.write(false);
    expect(localStorage.getItem("some-flag")).toBe("false");
    window.dispatchEvent(new StorageEvent("storage", { key: "some-flag", newValue: "true" }));
    window.dispatchEvent(new StorageEvent("storage", { key: "some-flag", newValue: null }));
    window.dispatchEvent(new StorageEvent("storage", { key: "other-key", newValue: "false" }));
    stop();
    flag.write(true);
    window.removeEventListener("some-flag-changed", onEvent);

    expect(heard).toEqual([false, true, true]);
    expect(events).toEqual([false, true]);
  });

  it("announces a write even when storage refuses it", () => {
    const heard: boolean[] = [];
    const stop = closeToTraySetting.subscribe((v) => heard.push(v));
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    closeToTraySetting.write(true);
    setItem.mockRestore();
    stop();
    expect(heard).toEqual([true]);
    expect(closeToTraySetting.read()).toBe(false);
  });

  it("the panel setting goes to the shell's preference file on change and once at mount", async () => {
    shell = installFakeShell();
    localStorage.setItem("floating-panel-enabled", "true");
    let full: ReturnType<typeof useFloatingPanelSetting> | null = null;
    let readOnly: boolean | null = null;
    function Probe() {
      full = useFloatingPanelSetting();
      readOnly = useFloatingPanelEnabled();
      return null;
    }
    render(<Probe />);
    await flush();
    expect(readOnly).toBe(true);
    act(() => full!.toggle());
    await flush();
    expect(readOnly).toBe(false);
    expect(localStorage.getItem("floating-panel-enabled")).toBe("false");
    expect(shell.calls.filter((c) => c.command === "set_floating_panel_pref").map((c) => c.args.enabled)).toEqual([true, false]);
  });
});

describe("start with the desktop session", () => {
  it.each([
    // refused, registered, intent -> register, intent
    [true, true, true, false, false],
    [true, false, null, false, false],
    [false, true, null, false, true],
    [false, false, null, false, false],
    [false, false, true, true, true],
    [false, true, true, false, true],
    [false, true, false, false, true],
    [false, false, false, false, false],
  ])("refused %s, registered %s, intent %s: register %s, intent %s", (refused, registered, intent, register, next) => {
    expect(decideStartWithOS(refused, registered, intent)).toEqual({ register, intent: next });
  });

  it("restores a wished-for entry that has gone, and counts a failing refusal query as refused", async () => {
    localStorage.setItem(startWithOSIntentKey, "true");
    const enable = vi.fn(async () => null);
    await reconcileStartWithOS({ isEnabled: async () => false, refused: async () => false, enable });
    expect(enable).toHaveBeenCalledTimes(1);
    expect(localStorage.getItem(startWithOSIntentKey)).toBe("true");

    await reconcileStartWithOS({ isEnabled: async () => false, refused: () => Promise.reject("no"), enable });
    expect(enable).toHaveBeenCalledTimes(1);
    expect(localStorage.getItem(startWithOSIntentKey)).toBe("false");

    localStorage.setItem(startWithOSIntentKey, "true");
    await reconcileStartWithOS({ isEnabled: () => Promise.reject("unavailable"), refused: async () => false, enable });
    expect(localStorage.getItem(startWithOSIntentKey)).toBe("true");
  });

  it("the keeper runs in the main window but not in the floating panel", async () => {
    shell = installFakeShell();
    history.replaceState(null, "", "/floating-panel");
    const view = render(<StartWithOSKeeper />);
    await flush();
    expect(shell.calls.some((c) => c.command === "plugin:autostart|is_enabled")).toBe(false);
    view.unmount();

    history.replaceState(null, "", "/track");
    shell.autostart = true;
    render(<StartWithOSKeeper />);
    await flush();
    expect(localStorage.getItem(startWithOSIntentKey)).toBe("true");
  });
});

describe("close to tray", () => {
  it.each([
    [null, true, true],
    ["true", true, false],
    ["true", false, true],
  ])("setting %j with a tray %s: the close request closes the window: %s", async (stored, tray, closes) => {
    shell = installFakeShell("main");
    shell.handle("tray_available", () => tray);
    if (stored !== null) localStorage.setItem("close-to-tray-enabled", stored);
    render(<CloseToTrayController />);
    await flush();
    const closed = await shell.requestClose("main");
    expect(closed).toBe(closes);
    if (!closes) expect(shell.windows.get("main")?.visible).toBe(false);
  });

  it("follows a change made in the other window, and leaves other windows alone", async () => {
    shell = installFakeShell("main");
    render(<CloseToTrayController />);
    await flush();
    localStorage.setItem("close-to-tray-enabled", "true");
    window.dispatchEvent(new StorageEvent("storage", { key: "close-to-tray-enabled", newValue: "true" }));
    await flush();
    expect(await shell.requestClose("main")).toBe(false);
    shell.uninstall();

    shell = installFakeShell("floating-panel");
    render(<CloseToTrayController />);
    await flush();
    expect(shell.listenerCount("quenlo://close-requested")).toBe(0);
  });
});

describe("window theme", () => {
  it("gives the window frame the resolved theme", async () => {
    shell = installFakeShell();
    localStorage.setItem("theme", "dark");
    render(
      <ThemeProvider>
        <WindowThemeSync />
      </ThemeProvider>,
    );
    await flush();
    const themes = shell.calls.filter((c) => c.command === "plugin:window|set_theme").map((c) => c.args.value);
    expect(themes.at(-1)).toBe("dark");
  });
});
