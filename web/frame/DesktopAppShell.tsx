"use client";
// The shell that makes room for the desktop sidebar while it shows.
import type { ReactNode } from "react";
import { SIDEBAR_WIDTH_PX, useShowDesktopShell } from "@/foundation/desktopShell";

export { SIDEBAR_WIDTH_PX, useShowDesktopShell };

export function DesktopAppShell({ children }: { children: ReactNode }) {
  const show = useShowDesktopShell();
  if (!show) return <>{children}</>;
  return (
    <div data-slot="desktop-app-shell" style={{ paddingLeft: SIDEBAR_WIDTH_PX }}>
      {children}
    </div>
  );
}
