// Full-page navigation of the window (a new page load, not a client-side route change). Kept in one
// place so that the few callers that need a fresh page say so plainly, and tests can observe it.

export const pageLocation = {
  /** The location's path. */
  pathname(): string {
    return typeof window === "undefined" ? "/" : window.location.pathname;
  },
  /** The location's path followed by its query. */
  current(): string {
    return typeof window === "undefined" ? "/" : window.location.pathname + window.location.search;
  },
  /** Loads `url` as a new page. */
  assign(url: string): void {
    if (typeof window !== "undefined") window.location.assign(url);
  },
  /** Loads `url` as a new page in place of the current history entry. */
  replace(url: string): void {
    if (typeof window !== "undefined") window.location.replace(url);
  },
};
