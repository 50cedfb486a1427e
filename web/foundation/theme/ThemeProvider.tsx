"use client";
// Light, dark or system theme. The setting is a device setting under "theme"; with "system" the theme
// follows the colour scheme the web view reports (in the shell: the desktop's preference) and its
// changes. Another window's change arrives through the storage event.
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { readLocal, writeLocal } from "@/foundation/storage";
import {
  DARK_QUERY,
  DEFAULT_THEME,
  THEME_KEY,
  applyResolvedTheme,
  parseThemeSetting,
  resolveTheme,
  toggledTheme,
  withoutTransitions,
  type ResolvedTheme,
  type ThemeSetting,
} from "./theme";

interface ThemeValue {
  theme: ThemeSetting;
  resolvedTheme: ResolvedTheme;
  setTheme: (theme: ThemeSetting) => void;
}

const ThemeContext = createContext<ThemeValue | null>(null);

function subscribeSystemDark(onChange: () => void): () => void {
  const query = window.matchMedia?.(DARK_QUERY);
  if (!query) return () => {};
  query.addEventListener("change", onChange);
  return () => query.removeEventListener("change", onChange);
}
const systemDarkNow = () => window.matchMedia?.(DARK_QUERY).matches ?? false;

export function ThemeProvider({ children }: { children: ReactNode }) {
  // null until the stored setting has been read (after mount: the prerendered page knows no storage);
  // until then the root element keeps what the head script put there.
  const [stored, setThemeState] = useState<ThemeSetting | null>(null);
  const theme = stored ?? DEFAULT_THEME;
  const systemDark = useSyncExternalStore(subscribeSystemDark, systemDarkNow, () => false);
  const resolvedTheme = resolveTheme(theme, systemDark);

  useEffect(() => {
    setThemeState(parseThemeSetting(readLocal(THEME_KEY)));
    const onStorage = (event: StorageEvent) => {
      if (event.key === THEME_KEY) setThemeState(parseThemeSetting(event.newValue));
    };
    window.addEventListener("storage", onStorage);
    return () => window.removeEventListener("storage", onStorage);
  }, []);

  useEffect(() => {
    if (stored === null) return;
    const root = document.documentElement;
    if (root.classList.contains(resolvedTheme) && root.style.colorScheme === resolvedTheme) return;
    withoutTransitions(document, () => applyResolvedTheme(root, resolvedTheme));
  }, [stored, resolvedTheme]);

  const setTheme = useCallback((next: ThemeSetting) => {
    setThemeState(next);
    writeLocal(THEME_KEY, next);
  }, []);

  const value = useMemo(() => ({ theme, resolvedTheme, setTheme }), [theme, resolvedTheme, setTheme]);
  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}

export function useTheme(): ThemeValue {
  const value = useContext(ThemeContext);
  if (!value) throw new Error("useTheme must be used within ThemeProvider");
  return value;
}

const noSubscribe = () => () => {};

/** For theme buttons: whether dark is showing (false until mounted), and the switch between the two. */
export function useThemeSwitch(): { isDark: boolean; toggle: () => void; mounted: boolean } {
  const { resolvedTheme, setTheme } = useTheme();
  const mounted = useSyncExternalStore(noSubscribe, () => true, () => false);
  const toggle = useCallback(() => setTheme(toggledTheme(resolvedTheme)), [resolvedTheme, setTheme]);
  return { isDark: mounted && resolvedTheme === "dark", toggle, mounted };
}
