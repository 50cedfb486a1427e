"use client";
// The shell that makes room for the desktop sidebar while it shows.
import type { ReactNode } from "react";
import { SIDEBAR_WIDTH_PX, useShowDesktopShell } from "@/foundation/desktopShell";

export { SIDEBAR_WIDTH_PX, useShowDesktopShell };

export function DesktopAppShell({ children }: { children: ReactNode }) {
  const show = useShowDesktopShell();
  // One element either way: the page below must not be mounted anew when the sidebar comes or goes
  // (a full-screen view hides it from within the page).
  return (
    <div data-slot={show ? "desktop-app-shell" : undefined} style={show ? { paddingLeft: SIDEBAR_WIDTH_PX } : undefined}>
      {children}
    </div>
  );
}
