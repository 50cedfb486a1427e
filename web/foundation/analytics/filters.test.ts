import { describe, expect, it } from "vitest";
import { appPlatform, createExceptionFilter, isLeftoverKey, scrubEvent, scrubUrl, type OutgoingEvent } from "./filters";

describe("appPlatform", () => {
  it.each([
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "windows"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", "macos"],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", "linux"],
    ["Mozilla/5.0 (Linux; Android 14; Pixel 8)", "web"],
    ["Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)", "macos"],
    ["curl/8.0", "web"],
  ])("%s gives %s", (agent, platform) => {
    expect(appPlatform(agent)).toBe(platform);
  });
});

describe("scrubUrl", () => {
  it.each([
    ["quenlo://localhost/watch?code=ABCD-1234", "quenlo://localhost/watch"],
    ["/oauth/authorize?client_id=c&redirect_uri=x&state=s&code_challenge=y", "/oauth/authorize"],
    ["http://127.0.0.1:3002/verify-email/eyJhbGciOi.abc", "http://127.0.0.1:3002/verify-email/:token"],
    ["/reset-password/abc123?from=mail", "/reset-password/:token"],
    ["quenlo://localhost/unsubscribe/tok#x", "quenlo://localhost/unsubscribe/:token"],
    ["/unsubscribe/", "/unsubscribe/"],
    ["/docs/api#2-permissions", "/docs/api"],
    ["https://quenlo.live?ref=x", "https://quenlo.live"],
    ["quenlo://localhost/track", "quenlo://localhost/track"],
    ["Sign In", "Sign In"],
    ["", ""],
  ])("%s → %s", (input, expected) => {
    expect(scrubUrl(input)).toBe(expected);
  });
});

describe("scrubEvent", () => {
  it("cleans every address-like property and the secrets in page texts at any depth, and leaves the rest", () => {
    const event: OutgoingEvent = {
      event: "$autocapture",
      properties: {
        $current_url: "quenlo://localhost/watch?code=SECRET",
        $referrer: "quenlo://localhost/reset-password/tok123",
        $pathname: "/verify-email/tok456",
        $elements_chain: 'a:href="/oauth/authorize?state=s"nth-child="1";span:text="alex@example.com"',
        $elements: [{ tag_name: "a", attr__href: "/watch?code=SECRET", $el_text: "Open" }],
        $snapshot_data: [
          { type: 4, data: { href: "quenlo://localhost/watch?code=SECRET", width: 1 } },
          { type: 2, data: { node: { childNodes: [{ type: 3, textContent: `Your token ${"qn_" + "a".repeat(43)} for sam.lee+x@mail.example.org` }] } } },
        ],
        $el_text: "/watch?code=kept-as-text",
        count: 3,
      },
      $set: { $current_url: "/oauth/authorize?client_id=c", email: "alex@example.com" },
      $set_once: { $initial_referrer: "https://example.org/path?utm=1" },
    };
    expect(scrubEvent(event)).toEqual({
      event: "$autocapture",
      properties: {
        $current_url: "quenlo://localhost/watch",
        $referrer: "quenlo://localhost/reset-password/:token",
        $pathname: "/verify-email/:token",
        $elements_chain: 'a:href="/oauth/authorize"nth-child="1";span:text="[email]"',
        $elements: [{ tag_name: "a", attr__href: "/watch", $el_text: "Open" }],
        $snapshot_data: [
          { type: 4, data: { href: "quenlo://localhost/watch", width: 1 } },
          { type: 2, data: { node: { childNodes: [{ type: 3, textContent: "Your token [token] for [email]" }] } } },
        ],
        $el_text: "/watch?code=kept-as-text",
        count: 3,
      },
      $set: { $current_url: "/oauth/authorize", email: "alex@example.com" },
      $set_once: { $initial_referrer: "https://example.org/path" },
    });
    expect(event.properties.$current_url).toBe("quenlo://localhost/watch?code=SECRET");
  });
});

function exception(value: string, options: { type?: string; file?: string; fn?: string; line?: number } = {}): OutgoingEvent {
  const frame = { filename: options.file ?? "quenlo://localhost/_next/static/chunks/app.js", function: options.fn ?? "run", lineno: options.line ?? 10 };
  return {
    event: "$exception",
    properties: {
      $exception_list: [
        { type: options.type ?? "TypeError", value, stacktrace: { frames: [{ filename: "x.js", function: "outer", lineno: 1 }, frame] } },
      ],
    },
  };
}

describe("exception filter", () => {
  it.each([
    ["ResizeObserver loop completed with undelivered notifications.", false],
    ["Failed to fetch", false],
    ["failed to FETCH", false],
    ["Failed to fetch dynamically imported module", true],
    ["Load failed", false],
    ["NetworkError when attempting to fetch resource.", false],
    ["Cannot read properties of undefined", true],
  ])("%s is sent: %s", (value, sent) => {
    expect(createExceptionFilter()(exception(value)) !== null).toBe(sent);
  });

  it("drops exceptions raised from browser extensions", () => {
    for (const file of ["chrome-extension://abc/x.js", "moz-extension://a/b.js", "safari-extension://a", "safari-web-extension://a"]) {
      expect(createExceptionFilter()(exception("boom", { file }))).toBeNull();
    }
  });

  it("sends each distinct exception once, keyed by type, value and last frame, and 20 per page", () => {
    const filter = createExceptionFilter();
    expect(filter(exception("boom"))).not.toBeNull();
    expect(filter(exception("boom"))).toBeNull();
    expect(filter(exception("boom", { type: "RangeError" }))).not.toBeNull();
    expect(filter(exception("boom", { line: 11 }))).not.toBeNull();
    expect(filter(exception("boom", { fn: "other" }))).not.toBeNull();
    for (let i = 4; i < 20; i++) expect(filter(exception(`distinct ${i}`))).not.toBeNull();
    expect(filter(exception("the twenty-first"))).toBeNull();
    const pageview = { event: "$pageview", properties: {} };
    expect(filter(pageview)).toBe(pageview);
  });
});

describe("leftover keys", () => {
  it.each([
    ["ph_phc_abc_posthog", true],
    ["__ph_opt_in_out_phc_abc", true],
    ["$conversations_widget_state", true],
    ["qn-analytics-opt-out", false],
    ["access_token", false],
    ["theme", false],
  ])("%s: %s", (key, leftover) => {
    expect(isLeftoverKey(key)).toBe(leftover);
  });
});
