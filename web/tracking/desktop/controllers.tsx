"use client";
// The headless controllers of the desktop settings, rendered beside the page in every window.
import { usePathname } from "next/navigation";
import { useEffect, useRef } from "react";
import { useTheme } from "@/foundation/theme/ThemeProvider";
import { bridge, getCurrentWindow, isDesktopShell } from "@/foundation/shell";
import { closeToTraySetting, useCloseToTrayEnabled } from "./settings";
import { reconcileStartWithOS } from "./startWithOS";
import { useTrayAvailable } from "./trayAvailable";

export const mainWindowLabel = "main";

export const isMainWindow = (label: string | undefined | null) => label === mainWindowLabel;

export const closeToTrayActive = ({ enabled, trayAvailable }: { enabled: boolean; trayAvailable: boolean }) =>
  enabled && trayAvailable;

/** In "main": a close request only hides the window while close to tray is on and a tray exists. */
export function CloseToTrayController() {
  const enabled = useCloseToTrayEnabled();
  const trayAvailable = useTrayAvailable();
  const latest = useRef({ enabled, trayAvailable });
  latest.current = { enabled, trayAvailable };

  useEffect(() => {
    if (!isDesktopShell() || !isMainWindow(bridge()?.label)) return;
    const win = getCurrentWindow();
    let stop: (() => void) | null = null;
    let ended = false;
    win
      .onCloseRequested(async (event) => {
        // Read the stored value too: the other window may have changed it a moment ago.
        const now = { ...latest.current, enabled: closeToTraySetting.read() };
        if (!closeToTrayActive(now)) return;
        event.preventDefault();
        await win.hide().catch(() => {});
      })
      .then((unlisten) => {
        if (ended) unlisten();
        else stop = unlisten;
      })
      .catch(() => {});
    return () => {
      ended = true;
      stop?.();
    };
  }, []);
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
      .catch(() => {});
  }, [resolvedTheme]);
  return null;
}
