// Route constants and the "up" table: where a back link leads from any path.

export const TRACK_ROUTE = "/track";
export const ROOT_ROUTES: readonly string[] = ["/", TRACK_ROUTE, "/signin", "/signup"];
export const TAB_ROUTES: readonly string[] = ["/history", "/statistics", "/settings", "/profile"];

/** The path without query and fragment, trailing slashes removed ("/" stays "/"). */
export function normaliseRoute(path: string): string {
  let p = path;
  const cut = p.search(/[?#]/);
  if (cut >= 0) p = p.slice(0, cut);
  p = p.replace(/\/+$/, "");
  return p === "" ? "/" : p;
}

export function isTabRoot(path: string): boolean {
  const p = normaliseRoute(path);
  return p === TRACK_ROUTE || TAB_ROUTES.includes(p);
}

const underOrAt = (p: string, base: string) => p === base || p.startsWith(base + "/");

/** The route that "up" leads to, or null for a root route. */
export function parentRoute(path: string): string | null {
  const p = normaliseRoute(path);
  if (ROOT_ROUTES.includes(p)) return null;
  if (TAB_ROUTES.includes(p)) return TRACK_ROUTE;
  if (p === "/terms" || p === "/privacy" || p === "/support") return "/settings/help";
  if (p === "/delete-account") return "/profile";
  if (p.startsWith("/settings/")) return "/settings";
  if (p.startsWith("/profile/")) return "/profile";
  if (p === "/statistics/details" || p === "/daily" || p === "/weekly" || p === "/monthly") return "/statistics";
  if (p === "/forgot-password" || underOrAt(p, "/reset-password") || underOrAt(p, "/verify-email")) return "/signin";
  return TRACK_ROUTE;
}
