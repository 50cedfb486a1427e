// Where requests go, and how this page names its platform to the service.
import { apiBaseOverride } from "../devMode";
import { settings } from "../settings";
import { isDesktopShell } from "../shell";

/** The service's API base of this build (ends in "/"). */
export const productionApiBase = settings.apiBase;

/** The developer override when on and set; in the shell the build's base; else the fallback or the build's base. */
export function resolveApiBase(fallback?: string): string {
  const override = apiBaseOverride();
  if (override) return override;
  if (isDesktopShell()) return productionApiBase;
  return fallback || productionApiBase;
}

export type DesktopPlatform = "windows" | "macos" | "linux";

export function platformFromUserAgent(userAgent: string): DesktopPlatform | null {
  const ua = userAgent.toLowerCase();
  if (ua.includes("win")) return "windows";
  if (ua.includes("mac")) return "macos";
  if (ua.includes("linux")) return "linux";
  return null;
}

/** "windows", "macos", "linux" or "desktop" inside the shell; "web" outside. */
export function clientType(): string {
  if (!isDesktopShell()) return "web";
  const ua = typeof navigator !== "undefined" ? navigator.userAgent : "";
  return platformFromUserAgent(ua) ?? "desktop";
}

export const clientVersion = settings.version;

export function clientHeaders(): Record<string, string> {
  return {
    "X-Client-Type": clientType(),
    "X-Client-Version": clientVersion,
    "X-Client-Surface": "app",
  };
}
