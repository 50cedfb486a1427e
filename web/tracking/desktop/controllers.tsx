"use client";
// The headless controllers of the desktop settings, rendered beside the page in every window.
import { usePathname } from "next/navigation";
import { useEffect } from "react";
import { useTheme } from "@/foundation/theme/ThemeProvider";
import { bridge, getCurrentWindow, isDesktopShell, reportWindowFailure } from "@/foundation/shell";
import { closeToTraySetting, useCloseToTrayEnabled } from "./settings";
import { reconcileStartWithOS } from "./startWithOS";
import { useTrayAvailable } from "./trayAvailable";

export const mainWindowLabel = "main";

export const isMainWindow = (label: string | undefined | null) => label === mainWindowLabel;

export const closeToTrayActive = ({ enabled, trayAvailable }: { enabled: boolean; trayAvailable: boolean }) =>
  enabled && trayAvailable;

/**
 * In "main": a close request only hides the window while close to tray is on and a tray exists. The page
 * listens for close requests only while that holds, so the shell knows the setting too: without a
 * listener it closes the window at once, and with one it hides the window itself when this page does not
 * answer in time (a hung page never makes the window unclosable).
 */
export function CloseToTrayController() {
  const enabled = useCloseToTrayEnabled();
  const trayAvailable = useTrayAvailable();
  const active = closeToTrayActive({ enabled, trayAvailable });

  useEffect(() => {
    if (!active || !isDesktopShell() || !isMainWindow(bridge()?.label)) return;
    const win = getCurrentWindow();
    let stop: (() => void) | null = null;
    let ended = false;
    win
      .onCloseRequested(async (event) => {
        // Read the stored value too: the other window may have turned it off a moment ago.
        if (!closeToTraySetting.read()) return;
        event.preventDefault();
        await win.hide().catch(reportWindowFailure("hide the main window to the tray"));
      })
      .then((unlisten) => {
        if (ended) unlisten();
        else stop = unlisten;
      })
      .catch(reportWindowFailure("listen for close requests of the main window"));
    return () => {
      ended = true;
      stop?.();
    };
  }, [active]);
  return null;
}

/** Once per window (not the floating panel): restores or follows the start-with-the-session wish. */
export function StartWithOSKeeper() {
  const path = usePathname() ?? "";
  const isPanel = path.startsWith("/floating-panel");
  useEffect(() => {
    if (!isDesktopShell() || isPanel) return;
    void reconcileStartWithOS();
  }, [isPanel]);
  return null;
}

/** Gives the window frame the theme of the page. */
export function WindowThemeSync() {
  const { resolvedTheme } = useTheme();
  useEffect(() => {
    if (!resolvedTheme || !isDesktopShell()) return;
    getCurrentWindow()
      .setTheme(resolvedTheme === "dark" ? "dark" : "light")
      .catch(reportWindowFailure("set the window frame's theme"));
  }, [resolvedTheme]);
  return null;
}
