// The theme setting and how it resolves. Pure functions plus the root-element side effects, so the
// provider, the head script and the tests share one definition.

export type ThemeSetting = "light" | "dark" | "system";
export type ResolvedTheme = "light" | "dark";

export const THEME_KEY = "theme";
export const DEFAULT_THEME: ThemeSetting = "system";
export const DARK_QUERY = "(prefers-color-scheme: dark)";

/** The window's theme colour ("theme-color" meta element) for each resolved theme. */
export const THEME_COLOUR: Record<ResolvedTheme, string> = { dark: "#1a1a2e", light: "#f9f9f9" };

export function parseThemeSetting(raw: string | null | undefined): ThemeSetting {
  return raw === "light" || raw === "dark" || raw === "system" ? raw : DEFAULT_THEME;
}

export function resolveTheme(setting: ThemeSetting, systemDark: boolean): ResolvedTheme {
  if (setting === "system") return systemDark ? "dark" : "light";
  return setting;
}

/** The theme a toggle switches to: light from a dark resolved theme, else dark. */
export function toggledTheme(resolved: ResolvedTheme): ThemeSetting {
  return resolved === "dark" ? "light" : "dark";
}

/** Puts the resolved theme on the root element: its class and its colour scheme. */
export function applyResolvedTheme(root: HTMLElement, resolved: ResolvedTheme): void {
  root.classList.remove(resolved === "dark" ? "light" : "dark");
  root.classList.add(resolved);
  root.style.colorScheme = resolved;
}

/**
 * Runs `change` with every transition switched off, so the page does not animate from one theme's
 * colours to the other's; transitions come back after the browser has applied the new styles.
 */
export function withoutTransitions(doc: Document, change: () => void): void {
  const style = doc.createElement("style");
  style.appendChild(
    doc.createTextNode("*,*::before,*::after{-webkit-transition:none!important;transition:none!important}"),
  );
  doc.head.appendChild(style);
  change();
  // Reading a computed style forces the new styles to apply before transitions return.
  void doc.defaultView?.getComputedStyle(doc.body).opacity;
  setTimeout(() => style.remove(), 1);
}
