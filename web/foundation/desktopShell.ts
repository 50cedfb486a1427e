"use client";
// Whether the desktop frame shows (the sidebar and the room it takes), and whether a full-screen view
// holds the window: the root element's data-fullscreen is "true" (the track page's full screen sets it;
// the sidebar and the tracking band step aside meanwhile).
import { useEffect, useState } from "react";
import { usePathname } from "next/navigation";
import { useIsDesktopApp } from "./flags";
import { useAuth } from "./session/auth";

export const ROOT_FULLSCREEN_ATTRIBUTE = "data-fullscreen";
export const SIDEBAR_WIDTH_PX = 56;

export function useRootFullscreen(): boolean {
  const [fullscreen, setFullscreen] = useState(false);
  useEffect(() => {
    const root = document.documentElement;
    const read = () => setFullscreen(root.getAttribute(ROOT_FULLSCREEN_ATTRIBUTE) === "true");
    read();
    const observer = new MutationObserver(read);
    observer.observe(root, { attributes: true, attributeFilter: [ROOT_FULLSCREEN_ATTRIBUTE] });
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
