// Rules of the e-mail verification and password reset pages: the token of a mail's link, and when a
// verification answer means success.

/**
 * The token of a link "/reset-password/<token>" or "/verify-email/<token>": the segment after the
 * route, percent-decoded (a segment that is not valid percent-encoding is taken as it is); the page's own
 * token when the path carries none.
 */
export function tokenFromPath(path: string, route: "/reset-password" | "/verify-email", fallback = ""): string {
  const prefix = `${route}/`;
  if (!path.startsWith(prefix)) return fallback;
  const segment = path.slice(prefix.length).split("/")[0];
  if (segment === "") return fallback;
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

/** The current address's token (also during prerender, where there is none). */
export function currentToken(route: "/reset-password" | "/verify-email", fallback = ""): string {
  return typeof window === "undefined" ? fallback : tokenFromPath(window.location.pathname, route, fallback);
}

// A message that says the address is not (or could not be) verified, whatever else it says.
const denial = /\bun-?verified\b|\bnot\s+(?:\w+\s+){0,2}verified\b|\bcould\s*n[o']t\b|\bcannot\b|\bcan't\b|\bfail(?:ed|ure)?\b/i;

/** A verification answer (already 2xx) counts as success when its message says so and denies nothing. */
export function isVerificationSuccess(message: unknown): boolean {
  if (typeof message !== "string") return false;
  const text = message.toLowerCase();
  if (!text.includes("success") && !text.includes("verified")) return false;
  return !denial.test(text);
}
