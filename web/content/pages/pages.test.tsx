import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";

// The opt-out box against a stand-in client; the real client's opt-out is tested beside it.
const analytics = vi.hoisted(() => {
  const state = { resolve: (_client: unknown) => {}, optedOut: false, fail: false };
  return {
    state,
    ready: new Promise((resolve) => (state.resolve = resolve)),
    hasOptedOut: () => state.optedOut,
    setOptedOut: (_client: unknown, out: boolean) => {
      if (state.fail) throw new Error("client gone");
      state.optedOut = out;
    },
  };
});
vi.mock("@/foundation/analytics", () => ({
  analyticsReady: analytics.ready,
  hasOptedOut: analytics.hasOptedOut,
  setOptedOut: analytics.setOptedOut,
}));

const { AnalyticsOptOut } = await import("../parts/AnalyticsOptOut");
const { contentRoutes, isCarried, notFoundTitle } = await import("../routes");
const data = {
  terms: (await import("./terms")).terms,
  privacy: (await import("./privacy")).privacy,
  roadmap: (await import("./roadmap")).roadmap,
  mcp: await import("./mcp"),
  watches: (await import("./watches")).watchPages,
  reference: await import("../api/reference"),
};

beforeEach(() => Object.assign(analytics.state, { optedOut: false, fail: false }));

describe("the opt-out box", () => {
  it("shows nothing until the client is ready, then flips between counted and not counted", async () => {
    const { container } = render(<AnalyticsOptOut />);
    expect(container.innerHTML).toBe("");
    await act(async () => analytics.state.resolve({}));
    expect(screen.getByText("This browser is being counted, in the way described above.")).toBeTruthy();
    expect(screen.getByText("This applies to this browser only, and is remembered on this device.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Stop counting this browser" }));
    expect(analytics.state.optedOut).toBe(true);
    expect(screen.getByText("This browser is not being counted. Nothing about your use of the Service is being recorded here.")).toBeTruthy();

    analytics.state.fail = true;
    fireEvent.click(screen.getByRole("button", { name: "Start counting this browser again" }));
    expect(screen.getByRole("button", { name: "Start counting this browser again" })).toBeTruthy();
  });

  it("starts from the stored choice", async () => {
    analytics.state.optedOut = true;
    render(<AnalyticsOptOut />);
    expect(await screen.findByRole("button", { name: "Start counting this browser again" })).toBeTruthy();
  });
});

describe("routes", () => {
  it("carries every content route with its title; four of them only as payload", () => {
    expect(contentRoutes.map((r) => [r.route, r.title, r.pageFile])).toEqual([
      ["/docs/api", "Quenlo API reference", true],
      ["/mcp", "Connect Claude or ChatGPT to Your Time Tracker", true],
      ["/time-tracking-api", "Time Tracking API: Read and Record Your Time", true],
      ["/wear-os", "Wear OS Time Tracker: Track From Your Wrist (2026)", true],
      ["/apple-watch", "Apple Watch Time Tracker: Track From Your Wrist (2026)", true],
      ["/garmin", "Garmin Time Tracker App: Track From Your Wrist", true],
      ["/zepp-os", "Zepp OS Time Tracker for Amazfit: Track From Your Wrist", true],
      ["/terms", "Terms of Service | Quenlo", false],
      ["/privacy", "Privacy Policy | Quenlo", false],
      ["/roadmap", "Roadmap | Quenlo", false],
      ["/contacts", "Contact Us | Quenlo", false],
    ]);
    expect(notFoundTitle).toBe("Page not found | Quenlo");
  });

  it.each([
    ["/privacy", true],
    ["/docs/api#versioning", true],
    ["/signup", true],
    ["/", true],
    ["/blog", false],
    ["/delete-account", false],
    ["/#how-it-works", false],
    ["/android", false],
    ["//evil.example", false],
    ["https://quenlo.live/mcp", false],
  ])("%s is carried: %s", (href, carried) => {
    expect(isCarried(href)).toBe(carried);
  });
});

// Texts a Markdown or HTML renderer would act on. Code runs and addresses are exempt: they are
// shown as code, never interpreted.
const markup = /\*\*|__|\]\(|<\/?[a-z][^>]*>|^#{1,6} |`|&[a-z]+;/m;

function proseStrings(value: unknown, found: string[] = []): string[] {
  if (typeof value === "string") found.push(value);
  else if (Array.isArray(value)) value.forEach((item) => proseStrings(item, found));
  else if (value && typeof value === "object") {
    for (const [key, item] of Object.entries(value)) {
      if (key !== "code" && key !== "sample" && key !== "link") proseStrings(item, found);
    }
  }
  return found;
}

describe("content prose", () => {
  it("is plain text data: no Markdown or HTML anywhere", () => {
    const strings = proseStrings(data);
    expect(strings.length).toBeGreaterThan(200);
    expect(strings.filter((s) => markup.test(s))).toEqual([]);
  });

  it("the legal pages have their fixed headings and dates", () => {
    expect([data.terms.heading, data.terms.updated, data.terms.sections.map((s) => s.title)]).toEqual([
      "Terms of Service",
      "2026-08-27",
      ["What belongs to whom", "Changes to the Service, and to what it holds", "Availability", "Our responsibility to you", "Ending the agreement", "Changes to these terms", "Which law applies", "Contact"],
    ]);
    expect([data.privacy.heading, data.privacy.updated, data.privacy.sections.map((s) => s.title.replace(/^\d+\. /, ""))]).toEqual([
      "Privacy Policy",
      "2026-11-19",
      ["Introduction", "Information We Collect", "How We Use Your Information", "Where Your Data Is Stored", "Data Sharing", "Cookies and Analytics", "Your Rights", "Data Retention", "Children's Privacy", "International Users", "Changes to This Policy", "Contact Us"],
    ]);
  });
});
