"use client";
// Keeps the page's "theme-color" meta element at the colour of the resolved theme.
import { useEffect } from "react";
import { THEME_COLOUR } from "./theme";
import { useTheme } from "./ThemeProvider";

export function ThemeColorSync() {
  const { resolvedTheme } = useTheme();
  useEffect(() => {
    let meta = document.querySelector<HTMLMetaElement>('meta[name="theme-color"]');
    if (!meta) {
      meta = document.createElement("meta");
      meta.name = "theme-color";
      document.head.appendChild(meta);
    }
    meta.content = THEME_COLOUR[resolvedTheme];
  }, [resolvedTheme]);
  return null;
}
