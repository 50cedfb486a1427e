import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { resolveTheme, parseThemeSetting, toggledTheme, THEME_KEY } from "./theme";
import { ThemeProvider, useTheme, useThemeSwitch } from "./ThemeProvider";
import { ThemeColorSync } from "./ThemeColorSync";
import { PageVisibilityProvider } from "./PageVisibilityProvider";
import { reducedAnimations, REDUCED_ANIMATIONS_EVENT } from "./reducedAnimations";

// A controllable system colour scheme for the web view.
function fakeSystemScheme(dark: boolean) {
  const listeners = new Set<() => void>();
  const state = { dark };
  vi.stubGlobal("matchMedia", (query: string) => ({
    get matches() {
      return query.includes("dark") ? state.dark : false;
    },
    media: query,
    addEventListener: (_: string, fn: () => void) => listeners.add(fn),
    removeEventListener: (_: string, fn: () => void) => listeners.delete(fn),
  }));
  return {
    set(next: boolean) {
      state.dark = next;
      listeners.forEach((fn) => fn());
    },
  };
}

const root = () => document.documentElement;
const themeColour = () => document.querySelector<HTMLMetaElement>('meta[name="theme-color"]')?.content;

function Probe() {
  const { theme, resolvedTheme, setTheme } = useTheme();
  const { isDark, toggle } = useThemeSwitch();
  return (
    <div>
      <span data-testid="state">{`${theme}/${resolvedTheme}/${isDark}`}</span>
      <button onClick={toggle}>toggle</button>
      <button onClick={() => setTheme("system")}>system</button>
    </div>
  );
}

function renderTheme() {
  return render(
    <ThemeProvider>
      <ThemeColorSync />
      <Probe />
    </ThemeProvider>,
  );
}

beforeEach(() => {
  localStorage.clear();
  root().className = "";
  root().removeAttribute("style");
  document.head.innerHTML = "";
});
afterEach(() => {
  vi.unstubAllGlobals();
});

describe("theme resolution", () => {
  it("parses the setting with system as the default, and resolves it", () => {
    expect(parseThemeSetting(null)).toBe("system");
    expect(parseThemeSetting("sepia")).toBe("system");
    expect(parseThemeSetting("dark")).toBe("dark");
    expect(resolveTheme("system", true)).toBe("dark");
    expect(resolveTheme("system", false)).toBe("light");
    expect(resolveTheme("light", true)).toBe("light");
    expect(toggledTheme("dark")).toBe("light");
    expect(toggledTheme("light")).toBe("dark");
  });
});

describe("ThemeProvider", () => {
  it("follows the system scheme without a reload: class, colour scheme and theme colour", () => {
    const system = fakeSystemScheme(false);
    renderTheme();
    expect(screen.getByTestId("state").textContent).toBe("system/light/false");
    expect(root().classList.contains("light")).toBe(true);
    expect(themeColour()).toBe("#f9f9f9");

    act(() => system.set(true));
    expect(root().classList.contains("dark")).toBe(true);
    expect(root().classList.contains("light")).toBe(false);
    expect(root().style.colorScheme).toBe("dark");
    expect(themeColour()).toBe("#1a1a2e");
  });

  it("the toggle stores the opposite of what shows; a stored choice beats the system", () => {
    fakeSystemScheme(true);
    localStorage.setItem(THEME_KEY, "light");
    renderTheme();
    expect(screen.getByTestId("state").textContent).toBe("light/light/false");
    fireEvent.click(screen.getByText("toggle"));
    expect(localStorage.getItem(THEME_KEY)).toBe("dark");
    expect(screen.getByTestId("state").textContent).toBe("dark/dark/true");
    fireEvent.click(screen.getByText("system"));
    expect(localStorage.getItem(THEME_KEY)).toBe("system");
  });

  it("picks up the other window's change through the storage event", () => {
    fakeSystemScheme(false);
    renderTheme();
    act(() => {
      window.dispatchEvent(new StorageEvent("storage", { key: THEME_KEY, newValue: "dark" }));
    });
    expect(root().classList.contains("dark")).toBe(true);
    expect(screen.getByTestId("state").textContent).toBe("dark/dark/true");
  });
});

describe("reduced animations and page visibility", () => {
  it("keeps the root classes in step with the setting in either window and with visibility", () => {
    const events: boolean[] = [];
    window.addEventListener(REDUCED_ANIMATIONS_EVENT, (e) => events.push((e as CustomEvent<boolean>).detail));
    localStorage.setItem("reduced-animations", "true");
    render(<PageVisibilityProvider>page</PageVisibilityProvider>);
    expect(root().classList.contains("reduced-animations")).toBe(true);

    act(() => reducedAnimations.set(false));
    expect(localStorage.getItem("reduced-animations")).toBe("false");
    expect(root().classList.contains("reduced-animations")).toBe(false);
    expect(events).toEqual([false]);

    act(() => {
      window.dispatchEvent(new StorageEvent("storage", { key: "reduced-animations", newValue: "true" }));
    });
    expect(root().classList.contains("reduced-animations")).toBe(true);

    const hidden = vi.spyOn(document, "hidden", "get").mockReturnValue(true);
    act(() => {
      document.dispatchEvent(new Event("visibilitychange"));
    });
    expect(root().classList.contains("page-hidden")).toBe(true);
    hidden.mockReturnValue(false);
    act(() => {
      document.dispatchEvent(new Event("visibilitychange"));
    });
    expect(root().classList.contains("page-hidden")).toBe(false);
  });
});
