"use client";
// Everything that wraps every route, outermost first, and the headless pieces beside the page.
import type { ReactNode } from "react";
import { ThemeProvider } from "@/foundation/theme/ThemeProvider";
import { GlobalErrorHandler } from "@/foundation/theme/GlobalErrorHandler";
import { PageVisibilityProvider } from "@/foundation/theme/PageVisibilityProvider";
import { ThemeColorSync } from "@/foundation/theme/ThemeColorSync";
import { ErrorBoundary } from "@/foundation/theme/ErrorBoundary";
import { AuthProvider, ResendVerificationProvider } from "@/foundation/session/auth";
import { ToastProvider } from "@/foundation/toast/ToastProvider";
import { RateLimitNotice } from "@/foundation/toast/RateLimitNotice";
import { BackStackProvider } from "@/foundation/backstack/BackStackProvider";
import { AnalyticsProvider } from "@/foundation/analytics";
import { ServiceWorkerRegistrar } from "./ServiceWorkerRegistrar";
import { DesktopSidebar } from "./DesktopSidebar";
import { DesktopAppShell } from "./DesktopAppShell";
import { TimezoneMismatchBanner } from "./TimezoneMismatchBanner";
import { TrackingBand, TrackingBandSpacer } from "./TrackingBandSlots";
import { SignedInEngines } from "@/tracking/SignedInEngines";
import { CloseToTrayController, StartWithOSKeeper, WindowThemeSync } from "@/tracking/desktop";
import { FloatingPanelController } from "@/floating-panel";
import { AgreementsDialog } from "@/foundation/agreements";
import { UnsupportedVersionBlock, VersionNudge } from "@/foundation/version";

export function AppProviders({ children }: { children: ReactNode }) {
  return (
    <ThemeProvider>
      <GlobalErrorHandler>
        <PageVisibilityProvider>
          <AuthProvider>
            {/* Time tracking, then the pomodoro inside it; they load once a user is signed in. */}
            <SignedInEngines>
              <ToastProvider>
                <RateLimitNotice />
                <ResendVerificationProvider>
                  <BackStackProvider>
                    <ErrorBoundary>
                      <AnalyticsProvider />
                      {/* The support launcher mounts here, when built. */}
                      <ServiceWorkerRegistrar />
                      <WindowThemeSync />
                      <ThemeColorSync />
                      <FloatingPanelController />
                      <CloseToTrayController />
                      {/* The tray controller mounts here. */}
                      <StartWithOSKeeper />
                      <DesktopSidebar />
                      <DesktopAppShell>
                        <TimezoneMismatchBanner />
                        {children}
                        <TrackingBandSpacer />
                        <TrackingBand />
                        {/* The pomodoro timer follows the band here. */}
                      </DesktopAppShell>
                      <AgreementsDialog />
                      <VersionNudge />
                      <UnsupportedVersionBlock />
                    </ErrorBoundary>
                  </BackStackProvider>
                </ResendVerificationProvider>
              </ToastProvider>
            </SignedInEngines>
          </AuthProvider>
        </PageVisibilityProvider>
      </GlobalErrorHandler>
    </ThemeProvider>
  );
}
