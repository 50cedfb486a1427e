"use client";
// Whether the desktop frame (sidebar and its room) shows, and the shell that makes room for it.
import { useEffect, useState, type ReactNode } from "react";
import { usePathname } from "next/navigation";
import { useAuth } from "@/foundation/session/auth";
import { useIsDesktopApp } from "@/foundation/flags";

export const SIDEBAR_WIDTH_PX = 56;

/** True while the root element's data-fullscreen is "true" (full-screen views set it). */
function useRootFullscreen(): boolean {
  const [fullscreen, setFullscreen] = useState(false);
  useEffect(() => {
    const root = document.documentElement;
    const read = () => setFullscreen(root.getAttribute("data-fullscreen") === "true");
    read();
    const observer = new MutationObserver(read);
    observer.observe(root, { attributes: true, attributeFilter: ["data-fullscreen"] });
    return () => observer.disconnect();
  }, []);
  return fullscreen;
}

export function useShowDesktopShell(): boolean {
  const desktop = useIsDesktopApp();
  const { isLoading, isAuthenticated } = useAuth();
  const path = usePathname() ?? "";
  const fullscreen = useRootFullscreen();
  return (
    desktop &&
    !isLoading &&
    isAuthenticated &&
    !path.startsWith("/onboarding") &&
    !path.startsWith("/floating-panel") &&
    !fullscreen
  );
}

export function DesktopAppShell({ children }: { children: ReactNode }) {
  const show = useShowDesktopShell();
  if (!show) return <>{children}</>;
  return (
    <div data-slot="desktop-app-shell" style={{ paddingLeft: SIDEBAR_WIDTH_PX }}>
      {children}
    </div>
  );
}
