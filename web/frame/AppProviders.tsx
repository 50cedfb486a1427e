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
import { TimeTrackingProvider } from "@/tracking";
import { PomodoroProvider } from "@/tracking/pomodoro";
import { CloseToTrayController, StartWithOSKeeper, WindowThemeSync } from "@/tracking/desktop";

export function AppProviders({ children }: { children: ReactNode }) {
  return (
    <ThemeProvider>
      <GlobalErrorHandler>
        <PageVisibilityProvider>
          <AuthProvider>
            <TimeTrackingProvider>
              <PomodoroProvider>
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
                      {/* The floating-panel controller mounts here. */}
                      <CloseToTrayController />
                      {/* The tray controller mounts here. */}
                      <StartWithOSKeeper />
                      <DesktopSidebar />
                      <DesktopAppShell>
                        <TimezoneMismatchBanner />
                        {children}
                        {/* The tracking band (with its spacer) and the pomodoro timer follow the page here. */}
                      </DesktopAppShell>
                      {/* The agreements dialog, the version nudge and the update block follow the shell here. */}
                    </ErrorBoundary>
                  </BackStackProvider>
                </ResendVerificationProvider>
              </ToastProvider>
              </PomodoroProvider>
            </TimeTrackingProvider>
          </AuthProvider>
        </PageVisibilityProvider>
      </GlobalErrorHandler>
    </ThemeProvider>
  );
}
