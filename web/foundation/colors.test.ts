import { describe, expect, it, vi } from "vitest";
import { entityPalette, flagEmoji } from "./colors";
import { descendantCount, descendantIds } from "./tree";
import { cn } from "./cn";

const { defaultColour, categoryColours, displayColours, itemColour, fillStyle } = entityPalette;

describe("entity palette", () => {
  it("default colours wrap around the 30-colour palette", () => {
    expect(defaultColour(0)).toBe("#3b82f6");
    expect(defaultColour(29)).toBe("#a21caf");
    expect(defaultColour(30)).toBe("#3b82f6");
    expect(defaultColour(31)).toBe("#0ea5e9");
  });

  it("orders category colours by share, then category position, then id; drops unknown and empty", () => {
    const categories = [
      { id: 9, color: "#aaa" },
      { id: 4, color: "#bbb" },
      { id: 5, color: "" },
    ];
    expect(
      categoryColours(
        [
          { category_id: 4, percentage: 50 },
          { category_id: 9, percentage: 50 },
          { category_id: 77, percentage: 90 },
          { category_id: null, percentage: 95 },
          { category_id: 5, percentage: 99 },
        ],
        categories,
      ),
    ).toEqual(["#aaa", "#bbb"]);
    expect(categoryColours([], categories)).toEqual([]);
    expect(categoryColours(undefined, categories)).toEqual([]);
  });

  it("chooses between category colours, the own colour and the default", () => {
    expect(displayColours(["#111", "#222"], { id: 3, icon_color: "#f00" })).toEqual(["#111", "#222"]);
    expect(displayColours([], { id: 3, icon_color: "#f00" })).toEqual(["#f00"]);
    expect(displayColours(["#111"], { id: 3, icon_color: "#f00", use_own_color: true })).toEqual(["#f00"]);
    // own colour chosen but none set: the default colour, even with categories
    expect(displayColours(["#111"], { id: 31, icon_color: null, use_own_color: true })).toEqual(["#0ea5e9"]);
  });

  it("item colours and fills", () => {
    expect(itemColour("activity", { icon_color: "#f00", color: "#0f0" })).toBe("#f00");
    expect(itemColour("area", { icon_color: "#f00", color: "#0f0" })).toBe("#0f0");
    expect(itemColour("tag", {})).toBe("#3b82f6");
    expect(itemColour("tag", {}, "#123")).toBe("#123");
    expect(fillStyle([])).toEqual({});
    expect(fillStyle(["#111"])).toEqual({ background: "#111" });
    expect(fillStyle(["#111", "#222"])).toEqual({ background: "linear-gradient(135deg, #111, #222)" });
  });
});

describe("flag emoji", () => {
  it.each([
    ["\u{1F1EC}\u{1F1E7}", true, "gb"],
    ["\u{1F1E9}\u{1F1EA}x", true, "de"],
    ["\u{1F1EC}", false, null],
    ["\u{1F1EC}ab", false, null],
    ["\u{1F3C1}", false, null],
    ["GB", false, null],
  ])("%s: flag %s, code %s", (text, isFlag, code) => {
    expect(flagEmoji.isFlagEmoji(text)).toBe(isFlag);
    expect(flagEmoji.countryCode(text)).toBe(code);
  });

  it("gives the flag-icon classes and recognises the named flags exactly", () => {
    expect(flagEmoji.flagClass("GB")).toBe("fi fi-gb");
    expect(flagEmoji.isNamedFlag("\u{1F3F4}\u{200D}\u{2620}\u{FE0F}")).toBe(true);
    expect(flagEmoji.isNamedFlag("\u{1F3F3}\u{FE0F}\u{200D}\u{1F308}")).toBe(true);
    expect(flagEmoji.isNamedFlag("\u{1F3F3}")).toBe(false);
    expect(flagEmoji.isNamedFlag("\u{1F6A9} ")).toBe(false);
  });
});

describe("small helpers", () => {
  it("descendants follow parent links to any depth, in any list order", () => {
    const tree = [
      { id: 4, parent_id: 3 },
      { id: 3, parent_id: 2 },
      { id: 2, parent_id: 1 },
      { id: 1, parent_id: null },
      { id: 5, parent_id: 1 },
      { id: 6, parent_id: null },
    ];
    expect([...descendantIds(tree, 2)].sort()).toEqual([2, 3, 4]);
    expect(descendantCount(tree, 1)).toBe(5);
    expect(descendantCount(tree, 6)).toBe(1);
  });

  it("cn joins conditions and lets the later utility class win", () => {
    expect(cn("px-2 py-1", { hidden: false, block: true }, ["text-sm"], "px-4")).toBe("py-1 block text-sm px-4");
  });
});

describe("openExternalUrl", () => {
  // [address, what reaches the shell or the new window (null: refused)]
  const table: [string, string | null][] = [
    ["https://example.org/a?b=1#c", "https://example.org/a?b=1#c"],
    ["HTTP://Example.org", "http://example.org/"],
    ["mailto:support@quenlo.live", "mailto:support@quenlo.live"],
    [" https://example.org/padded ", "https://example.org/padded"],
    ["javascript:alert(1)", null],
    ["JaVaScRiPt:alert(1)", null],
    ["file:///etc/passwd", null],
    ["data:text/html,<b>x</b>", null],
    ["quenlo://localhost/track", null],
    ["//example.org/relative", null],
    ["/track", null],
    ["not an address", null],
    ["", null],
  ];

  it.each(table)("inside the shell, %j goes to open_url as %j", async (address, expected) => {
    const { openExternalUrl } = await import("./externalUrl");
    const { installFakeShell } = await import("./shell/fake");
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    const shell = installFakeShell();
    try {
      expect(await openExternalUrl(address)).toBe(expected !== null);
      const sent = shell.calls.filter((c) => c.command === "open_url").map((c) => c.args.url);
      expect(sent).toEqual(expected === null ? [] : [expected]);
      expect(open).not.toHaveBeenCalled();
    } finally {
      shell.uninstall();
    }
  });

  it.each(table)("outside the shell, %j opens a new window with %j", async (address, expected) => {
    const { openExternalUrl } = await import("./externalUrl");
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    expect(await openExternalUrl(address)).toBe(expected !== null);
    if (expected === null) expect(open).not.toHaveBeenCalled();
    else expect(open).toHaveBeenCalledWith(expected, "_blank", "noopener,noreferrer");
  });

  it("opens nothing in the web view when the shell cannot open the address, and says so in the console", async () => {
    const { openExternalUrl } = await import("./externalUrl");
    const { installFakeShell } = await import("./shell/fake");
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    const shell = installFakeShell();
    try {
      shell.handle("open_url", () => {
        throw "no browser";
      });
      expect(await openExternalUrl("https://example.org/c")).toBe(false);
      expect(open).not.toHaveBeenCalled();
      expect(log).toHaveBeenCalled();
    } finally {
      shell.uninstall();
    }
  });
});
