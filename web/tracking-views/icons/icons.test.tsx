import { afterEach, describe, expect, it, vi } from "vitest";
import { render, screen, waitFor } from "@testing-library/react";
import { ActivityIcon, iconKind } from "./ActivityIcon";
import { activityIconRegistry, registryGlyph, shownIconValue } from "./registry";
import { iconKeysBySet } from "./iconKeys";
import { emojiCatalogue } from "./emojiCatalogue";
import { glyphPictureSvg, renderAnyIconToBase64 } from "./trayPicture";

const FRANCE = "\u{1F1EB}\u{1F1F7}";
const PIRATE = "\u{1F3F4}\u200D\u2620\uFE0F";

describe("the registry", () => {
  it("holds 657 keys over five sets, with the suffixed second keys", () => {
    const keys = activityIconRegistry.keys;
    expect(keys).toHaveLength(657);
    expect(Object.keys(iconKeysBySet)).toHaveLength(5);
    const suffixed = (s: string) => keys.filter((k) => k.endsWith(s) && k.length > s.length + 2).length;
    expect([suffixed("md"), suffixed("bi"), suffixed("gi")]).toEqual([16, 46, 8]);
    expect(keys.filter((k) => /[a-z]2$/.test(k))).toHaveLength(26);
    for (const key of ["running", "coffeebi", "home2", "checkmark", "mapmarker", "rowing"]) expect(activityIconRegistry.has(key)).toBe(true);
  });

  it("every key draws a glyph once its set has loaded", async () => {
    const glyphs = await Promise.all(activityIconRegistry.keys.map((k) => activityIconRegistry.load(k)));
    expect(glyphs.filter((g) => typeof g !== "function")).toEqual([]);
    expect(registryGlyph("icon:running")).toBe(glyphs[0]);
  });

  it.each([
    ["", null, "none"],
    ["icon:running", "icon:running", "glyph"],
    ["icon:nosuchkey", null, "none"],
    [FRANCE, FRANCE, "flag"],
    [PIRATE, PIRATE, "emoji"],
    ["\u{1F34E}", "\u{1F34E}", "emoji"],
  ])("%j shows as %j (%s)", (value, shown, kind) => {
    expect(shownIconValue(value)).toBe(shown);
    expect(iconKind(value)).toBe(kind);
  });
});

describe("ActivityIcon", () => {
  it("draws a registry glyph in the activity's colour", async () => {
    const { container } = render(<ActivityIcon icon="icon:running" iconColor="#ef4444" size={20} />);
    await waitFor(() => expect(container.querySelector("svg")?.getAttribute("color")).toBe("#ef4444"));
    expect(container.querySelector("svg")?.getAttribute("width")).toBe("20");
  });

  it("draws the clock for an unknown key, or nothing without the fallback", () => {
    const { container, rerender } = render(<ActivityIcon icon="icon:nosuchkey" />);
    expect(container.querySelector("svg.lucide-clock, svg")).not.toBeNull();
    rerender(<ActivityIcon icon="icon:nosuchkey" showFallback={false} />);
    expect(container.innerHTML).toBe("");
  });

  it("draws a country flag as a flag picture and other flags and emoji as text", () => {
    const { container, rerender } = render(<ActivityIcon icon={FRANCE} size={20} />);
    expect(container.querySelector(".fi.fi-fr")).not.toBeNull();
    rerender(<ActivityIcon icon={PIRATE} size={20} />);
    expect(screen.getByText(PIRATE).style.fontSize).toBe("18px");
  });
});

describe("tray pictures", () => {
  afterEach(() => vi.unstubAllGlobals());

  it("nests the glyph's own view box at a 5 % inset with the colour for currentColor", async () => {
    const Glyph = (await activityIconRegistry.load("coffee"))!;
    const svg = glyphPictureSvg((Glyph as never as (p: object) => never)({ size: 18, color: "white" }), "#10b981", 36);
    expect(svg).toMatch(/^<svg xmlns="http:\/\/www.w3.org\/2000\/svg" width="36" height="36" viewBox="0 0 36 36"><svg x="2" y="2" width="32" height="32" viewBox="0 0 640 512" fill="#10b981"/);
    expect(svg).toContain("<path d=");
    expect(svg).not.toContain("currentColor");
  });

  it("renders once per value, colour and size, and gives none for nothing or an unknown key", async () => {
    const drawn: string[] = [];
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (this: HTMLCanvasElement) {
      return { drawImage: () => drawn.push(`image ${this.width}`), fillText: () => drawn.push("text"), font: "" } as never;
    });
    vi.spyOn(HTMLCanvasElement.prototype, "toDataURL").mockImplementation(function (this: HTMLCanvasElement) {
      return `data:image/png;base64,PNG${this.width}`;
    });
    class LoadingImage {
      onload: (() => void) | null = null;
      set src(_url: string) {
        setTimeout(() => this.onload?.(), 0);
      }
    }
    vi.stubGlobal("Image", LoadingImage);
    expect(await renderAnyIconToBase64("icon:coffee", "#10b981", 36)).toBe("PNG36");
    expect(await renderAnyIconToBase64("icon:coffee", "#10b981", 36)).toBe("PNG36");
    expect(drawn).toEqual(["image 36"]);
    expect(await renderAnyIconToBase64("\u{1F34E}", null)).toBe("PNG96");
    expect(await renderAnyIconToBase64("icon:nosuchkey", "#10b981", 36)).toBeNull();
    expect(await renderAnyIconToBase64("", "#10b981", 36)).toBeNull();
  });
});

describe("the emoji catalogue", () => {
  it("loads nine groups of emoji up to version 14 with English and Russian keywords", async () => {
    const catalogue = await emojiCatalogue.load();
    expect(catalogue.maxVersion).toBe(14);
    expect(catalogue.groups.map((g) => g.key)).toEqual([
      "smileys-emotion", "people-body", "animals-nature", "food-drink", "travel-places", "activities", "objects", "symbols", "flags",
    ]);
    const melon = catalogue.groups[3].emojis.find(([e]) => e === "\u{1F348}")!;
    expect(melon[1]).toMatch(/^melon .*дыня/);
    for (const group of catalogue.groups) for (const [, words] of group.emojis) expect(words.length).toBeLessThanOrEqual(215);
  });
});
