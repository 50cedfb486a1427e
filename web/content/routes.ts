// The content pages this program carries, with their document titles. Most have a page file; the
// client-only ones ship only their router payload (the build removes their HTML, see
// web/scripts/postexport.mjs), so they open through in-app navigation and a direct load of their
// address gets the start page.
import { settings } from "@/foundation/settings";
import { pageTitle } from "@/foundation/siteFiles";
import clientOnly from "./clientOnlyRoutes.json";

export interface ContentRoute {
  route: string;
  title: string;
  pageFile: boolean;
}

const withSite = (page: string) => pageTitle(page, settings.siteName);
const clientOnlyRoutes: readonly string[] = clientOnly;

export const contentRoutes: readonly ContentRoute[] = [
  { route: "/docs/api", title: "Quenlo API reference" },
  { route: "/mcp", title: "Connect Claude or ChatGPT to Your Time Tracker" },
  { route: "/time-tracking-api", title: "Time Tracking API: Read and Record Your Time" },
  { route: "/wear-os", title: "Wear OS Time Tracker: Track From Your Wrist (2026)" },
  { route: "/apple-watch", title: "Apple Watch Time Tracker: Track From Your Wrist (2026)" },
  { route: "/garmin", title: "Garmin Time Tracker App: Track From Your Wrist" },
  { route: "/zepp-os", title: "Zepp OS Time Tracker for Amazfit: Track From Your Wrist" },
  { route: "/terms", title: withSite("Terms of Service") },
  { route: "/privacy", title: withSite("Privacy Policy") },
  { route: "/roadmap", title: withSite("Roadmap") },
  { route: "/contacts", title: withSite("Contact Us") },
].map((entry) => ({ ...entry, pageFile: !clientOnlyRoutes.includes(entry.route) }));

export const notFoundTitle = withSite("Page not found");

export function titleOf(route: string): string {
  const found = contentRoutes.find((entry) => entry.route === route);
  if (!found) throw new Error(`No content route ${route}`);
  return found.title;
}

// Routes of the main areas that the content pages link to.
const appRoutes = ["/", "/track", "/signin", "/signup", "/watch"];

/**
 * Whether the program carries the route (so an in-app link can lead there). Links to the public
 * site's other pages (blog, downloads, landing sections) are full loads, which end at the start page.
 */
export function isCarried(href: string): boolean {
  if (!href.startsWith("/") || href.startsWith("//") || href.startsWith("/#")) return false;
  const path = href.split(/[?#]/)[0];
  return contentRoutes.some((entry) => entry.route === path) || appRoutes.includes(path);
}
