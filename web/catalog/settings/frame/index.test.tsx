// The settings index by window width and developer mode.
import { render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setDeveloperMode } from "@/foundation/devMode";
import { SettingsIndexPage } from "./SettingsIndexPage";

const replace = vi.fn();
vi.mock("next/navigation", () => ({ useRouter: () => ({ replace, push: vi.fn() }) }));
vi.mock("@/foundation/session/auth", () => ({ SignedInGate: ({ children }: { children: ReactNode }) => children }));

/** A window this wide: the media queries of the page answer as a browser would. */
function windowOf(width: number) {
  window.matchMedia = ((query: string) => {
    const min = /\(min-width:\s*(\d+)px\)/.exec(query);
    return { matches: min ? width >= Number(min[1]) : false, media: query, addEventListener() {}, removeEventListener() {} };
  }) as unknown as typeof window.matchMedia;
}

beforeEach(() => replace.mockReset());
afterEach(() => setDeveloperMode(false));

describe("the settings index", () => {
  it.each([
    [1024, false, "/settings/activities", []],
    [1440, true, "/settings/activities", []],
    [1023, false, null, ["Activities", "Categories", "Tags & notes", "Pomodoro", "General", "Desktop app", "AI & API", "Smartwatches", "Help & About"]],
    [600, true, null, ["Activities", "Categories", "Tags & notes", "Pomodoro", "General", "Desktop app", "AI & API", "Smartwatches", "Help & About", "Developer"]],
  ])("%i px wide, developer mode %s: goes to %s, lists %j", (width, developer, target, labels) => {
    windowOf(width);
    setDeveloperMode(developer);
    render(<SettingsIndexPage />);
    expect(replace.mock.calls.map(([to]) => to)).toEqual(target ? [target] : []);
    const sections = screen
      .queryAllByRole("link")
      .filter((a) => a.getAttribute("href")?.startsWith("/settings/"))
      .map((a) => a.querySelector("span > span")?.textContent);
    expect(sections).toEqual(labels);
  });
});
