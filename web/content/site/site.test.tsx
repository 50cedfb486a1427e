import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, within } from "@testing-library/react";
import { renderToString } from "react-dom/server";
import { BackStackProvider } from "@/foundation/backstack/BackStackProvider";
import { ThemeProvider } from "@/foundation/theme/ThemeProvider";

// The header and footer against a stand-in session; theme, dialog and back stack are the real ones.
const session = { isLoading: false, isAuthenticated: false };
vi.mock("@/foundation/session/auth", () => ({ useAuth: () => session }));
vi.mock("next/navigation", () => ({ useRouter: () => ({ push: vi.fn(), replace: vi.fn(), prefetch: vi.fn() }), usePathname: () => "/terms" }));

const { Header, headerState } = await import("./Header");
const { LandingFooter } = await import("./LandingFooter");
const { footerColumns } = await import("./footerLinks");
const { watchPlatforms } = await import("./watchPlatforms");

const inFrame = (node: React.ReactNode) => (
  <ThemeProvider>
    <BackStackProvider>{node}</BackStackProvider>
  </ThemeProvider>
);

beforeEach(() => Object.assign(session, { isLoading: false, isAuthenticated: false }));

describe("header", () => {
  it.each([
    [{ isLoading: true, isAuthenticated: false }, "pending"],
    [{ isLoading: true, isAuthenticated: true }, "pending"],
    [{ isLoading: false, isAuthenticated: true }, "hidden"],
    [{ isLoading: false, isAuthenticated: false }, "signed-out"],
  ] as const)("%o gives %s", (input, state) => {
    expect(headerState(input)).toBe(state);
  });

  it.each([
    ["pending", { isLoading: true, isAuthenticated: false }, "/", ["Switch between light and dark theme"], 3],
    ["signed out", { isLoading: false, isAuthenticated: false }, "/signin", ["Switch between light and dark theme", "Open menu"], 0],
  ] as const)("$0: the brand leads to $2", (_name, state, brandTarget, buttons, placeholders) => {
    Object.assign(session, state);
    const { container } = render(inFrame(<Header />));
    const header = screen.getByRole("banner");
    expect(within(header).getByRole("link", { name: "Quenlo home" }).getAttribute("href")).toBe(brandTarget);
    expect(within(header).getByAltText("Logo").getAttribute("src")).toBe("/favicon.svg");
    expect(within(header).getByText("Time Management Platform")).toBeTruthy();
    expect(within(header).getAllByRole("button").map((b) => b.getAttribute("aria-label"))).toEqual(buttons);
    expect(container.querySelectorAll('[data-slot="header-placeholder"]').length).toBe(placeholders);
    const links = within(header).queryAllByRole("link").map((a) => [a.textContent, a.getAttribute("href")]);
    expect(links.slice(1)).toEqual(state.isLoading ? [] : [["Sign In", "/signin"], ["Sign Up", "/signup"]]);
  });

  it("draws nothing for a signed-in user, and the signed-out header once the session ends", () => {
    session.isAuthenticated = true;
    const view = render(inFrame(<Header />));
    expect(view.container.innerHTML).toBe("");
    session.isAuthenticated = false;
    view.rerender(inFrame(<Header />));
    expect(screen.getByRole("link", { name: "Quenlo home" }).getAttribute("href")).toBe("/signin");
  });

  it("cannot open the menu before mount; the side sheet locks page scrolling until it closes or unmounts", async () => {
    expect(renderToString(inFrame(<Header />))).toMatch(/aria-label="Open menu" disabled=""/);

    const view = render(inFrame(<Header />));
    fireEvent.click(screen.getByRole("button", { name: "Open menu" }));
    const sheet = await screen.findByRole("dialog", { name: "Menu" });
    expect(sheet.parentElement).toBe(document.body);
    expect(within(sheet).getByRole("button", { name: "Theme" })).toBeTruthy();
    expect(within(sheet).getByRole("link", { name: "Sign In" }).getAttribute("href")).toBe("/signin");
    expect(within(sheet).getByRole("link", { name: "Sign Up" }).getAttribute("href")).toBe("/signup");
    expect(getComputedStyle(document.body).overflow).toBe("hidden");

    fireEvent.click(within(sheet).getByRole("button", { name: "Close menu" }));
    await vi.waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(getComputedStyle(document.body).overflow).not.toBe("hidden");

    fireEvent.click(screen.getByRole("button", { name: "Open menu" }));
    await screen.findByRole("dialog", { name: "Menu" });
    view.unmount();
    expect(getComputedStyle(document.body).overflow).not.toBe("hidden");
  });
});

describe("footer", () => {
  afterEach(() => vi.useRealTimers());

  it("holds the two link columns in order", () => {
    expect(footerColumns.map((c) => [c.heading, c.links.map((l) => `${l.label} ${l.href}`)])).toEqual([
      [
        "Quenlo",
        ["How it works /#how-it-works", "AI assistants /mcp", "API /time-tracking-api", "API docs /docs/api", "Roadmap /roadmap", "Blog /blog", "Privacy /privacy", "Terms /terms", "Contact /contacts"],
      ],
      ["Apps", ["Android /android", "iPhone /ios", "Windows /windows", "Mac /macos", "Linux /linux", "Wear OS /wear-os", "Apple Watch /apple-watch", "Garmin /garmin", "Zepp OS /zepp-os"]],
    ]);
  });

  it("links carried pages in-app and the site's other pages as full loads, badges in a new context without referrer", () => {
    render(<LandingFooter />);
    const anchor = (name: string) => screen.getByRole("link", { name });
    for (const name of ["AI assistants", "Privacy", "Wear OS", "Or start in your browser"]) expect(anchor(name).getAttribute("target")).toBeNull();
    for (const name of ["Blog", "Android", "How it works"]) expect(anchor(name).getAttribute("href")).toMatch(/^\/(blog|android|#how-it-works)$/);
    for (const alt of ["Get it on Google Play", "Download on the App Store", "Get it from Microsoft Store"]) {
      const badge = screen.getByAltText(alt).closest("a")!;
      expect([badge.getAttribute("target"), badge.getAttribute("rel")]).toEqual(["_blank", "noopener noreferrer"]);
    }
    expect((screen.getByAltText("Get it on Google Play") as HTMLImageElement).style.height).toBe("53px");
    expect((screen.getByAltText("Download on the App Store") as HTMLImageElement).style.height).toBe("36px");
  });

  it("writes 2026 first and the current year once mounted", () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2027-03-01T12:00:00Z"));
    expect(renderToString(<LandingFooter />)).toMatch(/data-slot="footer-year">2026</);
    render(<LandingFooter />);
    expect(document.querySelector('[data-slot="footer-year"]')!.textContent).toBe("2027");
  });
});

describe("watch platforms", () => {
  it("lists the four platforms, all available, with store links where the table has them", () => {
    expect(watchPlatforms.map((p) => [p.id, p.name, p.path, p.available, p.howToGet, Boolean(p.storeUrl)])).toEqual([
      ["wear-os", "Wear OS", "/wear-os", true, "Install from Google Play on the watch", true],
      ["apple-watch", "Apple Watch", "/apple-watch", true, "Comes with the iPhone app", false],
      ["garmin", "Garmin", "/garmin", true, "Install from the Connect IQ Store", true],
      ["zepp-os", "Zepp OS", "/zepp-os", true, "Install from the Zepp App Store", false],
    ]);
  });
});

