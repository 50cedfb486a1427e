// The files served beside the pages whose content follows the build settings: the web manifest and
// the version file. The routes under app/ only serve what these give.
import type { BuildSettings } from "./settings";

export function webManifest(settings: Pick<BuildSettings, "siteName" | "productName">) {
  return {
    id: "/",
    name: `${settings.siteName} - Personal Time Tracking`,
    short_name: settings.productName.toLowerCase(),
    description:
      "Free personal time tracking app for life balance. Track activities across work, health, hobbies, and family.",
    start_url: "/track",
    scope: "/",
    display: "standalone",
    background_color: "#f9f9f9",
    theme_color: "#3a86ff",
    categories: ["productivity", "lifestyle", "utilities"],
    icons: [
      { src: "/favicon-192x192.png", sizes: "192x192", type: "image/png", purpose: "any" },
      { src: "/favicon-512x512.png", sizes: "512x512", type: "image/png", purpose: "any" },
      { src: "/favicon.svg", sizes: "any", type: "image/svg+xml" },
    ],
  };
}

export function versionFile(settings: Pick<BuildSettings, "version">, builtAt: string) {
  return { version: settings.version, flavour: "desktop", builtAt };
}

/** A page title of the sign-in and content pages: the page's name, " | " and the site's name. */
export function pageTitle(page: string, siteName: string): string {
  return `${page} | ${siteName}`;
}
