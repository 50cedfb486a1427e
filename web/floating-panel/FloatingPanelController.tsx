"use client";
// Opens the floating panel beside the main window while the setting is on, a user is signed in and no
// agreements dialog stands; closes it otherwise. Rendered in every window: in the panel itself it only
// sends the stored setting to the shell once (so the preference file follows local storage).
import { useEffect } from "react";
import { usePathname } from "next/navigation";
import { useIsDesktopApp } from "@/foundation/flags";
import { useAuth } from "@/foundation/session/auth";
import { isDesktopShell } from "@/foundation/shell";
import {
  closeFloatingPanel,
  isPanelPath,
  openFloatingPanel,
  serialRunner,
  shouldShowPanel,
  useFloatingPanelEnabled,
} from "@/tracking/desktop";
import { useAgreementsStanding } from "@/foundation/agreements";

// One queue per page, so that a quick off-on never interleaves a close with an open.
const queue = serialRunner();

export function FloatingPanelController() {
  const desktop = useIsDesktopApp();
  const path = usePathname() ?? "";
  const { isInitializing, isLoading: signingIn, isAuthenticated } = useAuth();
  const isLoading = isInitializing || signingIn;
  const enabled = useFloatingPanelEnabled();
  const agreementsStanding = useAgreementsStanding();
  const panelWindow = isPanelPath(path);

  useEffect(() => {
    if (!desktop || !isDesktopShell() || panelWindow || isLoading) return;
    const show = shouldShowPanel({ desktop, panelWindow, loading: isLoading, enabled, signedIn: isAuthenticated, agreementsStanding });
    void queue(show ? openFloatingPanel : closeFloatingPanel);
  }, [desktop, panelWindow, isLoading, enabled, isAuthenticated, agreementsStanding]);
  return null;
}
