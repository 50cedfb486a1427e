// The device settings that change how the program behaves on the desktop: time on the tray icon, close to
// tray and the floating panel. Each is a boolean in local storage shared by both windows.
import { useCallback, useEffect } from "react";
import { deviceFlagSetting, useDeviceFlag, useDeviceFlagValue } from "@/foundation/deviceFlag";
import { isDesktopShell, setFloatingPanelPref } from "@/foundation/shell";

export const menuBarTimeSetting = deviceFlagSetting("menu-bar-time-enabled", "menu-bar-time-changed", true);
export const closeToTraySetting = deviceFlagSetting("close-to-tray-enabled", "close-to-tray-changed", false);
export const floatingPanelSetting = deviceFlagSetting("floating-panel-enabled", "floating-panel-changed", false);

export const useMenuBarTimeSetting = () => useDeviceFlag(menuBarTimeSetting);
export const useMenuBarTimeEnabled = () => useDeviceFlagValue(menuBarTimeSetting);
export const useCloseToTraySetting = () => useDeviceFlag(closeToTraySetting);
export const useCloseToTrayEnabled = () => useDeviceFlagValue(closeToTraySetting);

/** Mirrors the panel setting into the shell's preference file, read before the window toolkit starts. */
export function sendPanelPref(enabled: boolean): void {
  if (!isDesktopShell()) return;
  setFloatingPanelPref(enabled).catch(() => {});
}

/** The panel setting with `toggle`; every change also goes to the shell's preference file. */
export function useFloatingPanelSetting(): { enabled: boolean; setEnabled: (value: boolean) => void; toggle: () => void } {
  const { enabled, setEnabled: store } = useDeviceFlag(floatingPanelSetting);
  const setEnabled = useCallback(
    (value: boolean) => {
      store(value);
      sendPanelPref(value);
    },
    [store],
  );
  const toggle = useCallback(() => setEnabled(!floatingPanelSetting.read()), [setEnabled]);
  return { enabled, setEnabled, toggle };
}

/** The panel setting, read-only; at mount it also sends the stored value to the shell once. */
export function useFloatingPanelEnabled(): boolean {
  const enabled = useDeviceFlagValue(floatingPanelSetting);
  useEffect(() => sendPanelPref(floatingPanelSetting.read()), []);
  return enabled;
}
