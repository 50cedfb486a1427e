// Small PNG pictures of activity icons for the tray menu: a registry glyph drawn in a colour with a
// small inset, or an emoji as text; cached per value, colour and size for the page's lifetime.
import { isValidElement, type ReactElement, type ReactNode } from "react";
import { activityIconRegistry, registryKey } from "./registry";

const DEFAULT_FILL = "#3a86ff";
const IMAGE_TIMEOUT_MS = 2000;

const cache = new Map<string, Promise<string | null>>();

/** SVG attribute names that keep their case; every other camelCase prop is written with hyphens. */
const keepCase = new Set(["viewBox", "preserveAspectRatio", "gradientUnits", "gradientTransform", "patternUnits", "patternTransform", "pathLength", "clipPathUnits", "maskUnits", "spreadMethod"]);

const attrName = (name: string) => (name === "className" ? "class" : keepCase.has(name) ? name : name.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`));
const escapeAttr = (value: unknown) => String(value).replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;");

function attributes(props: Record<string, unknown>): string {
  return Object.entries(props)
    .filter(([k, v]) => k !== "children" && k !== "key" && k !== "style" && v !== undefined && v !== null && typeof v !== "object" && typeof v !== "function")
    .map(([k, v]) => ` ${attrName(k)}="${escapeAttr(v)}"`)
    .join("");
}

/** Writes the host elements of a glyph's tree as SVG markup. */
export function markupOf(node: ReactNode): string {
  if (node === null || node === undefined || typeof node === "boolean") return "";
  if (Array.isArray(node)) return node.map(markupOf).join("");
  if (typeof node === "string" || typeof node === "number") return escapeAttr(node);
  if (!isValidElement(node) || typeof node.type !== "string") return "";
  const props = node.props as Record<string, unknown>;
  return `<${node.type}${attributes(props)}>${markupOf(props.children as ReactNode)}</${node.type}>`;
}

/** The picture as SVG text: the glyph's own view box nested at an inset of 5 %. */
export function glyphPictureSvg(element: ReactElement, color: string, size: number): string {
  const props = element.props as { attr?: Record<string, unknown>; children?: ReactNode };
  const { viewBox = "0 0 24 24", ...ownAttr } = props.attr ?? {};
  const fill = color || DEFAULT_FILL;
  const inner = markupOf(props.children).replaceAll("currentColor", fill);
  const d = Math.round(0.05 * size);
  const innerSize = size - 2 * d;
  const own = attributes(ownAttr).replaceAll("currentColor", fill);
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="${size}" height="${size}" viewBox="0 0 ${size} ${size}">` +
    `<svg x="${d}" y="${d}" width="${innerSize}" height="${innerSize}" viewBox="${escapeAttr(viewBox)}" fill="${fill}" stroke="${fill}" stroke-width="0"${own}>${inner}</svg></svg>`
  );
}

function loadImage(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    const timer = setTimeout(() => reject(new Error("image load timed out")), IMAGE_TIMEOUT_MS);
    image.onload = () => {
      clearTimeout(timer);
      resolve(image);
    };
    image.onerror = () => {
      clearTimeout(timer);
      reject(new Error("image failed to load"));
    };
    image.src = url;
  });
}

function canvasOf(size: number): [HTMLCanvasElement, CanvasRenderingContext2D] {
  const canvas = document.createElement("canvas");
  canvas.width = size;
  canvas.height = size;
  const context = canvas.getContext("2d");
  if (!context) throw new Error("no 2d context");
  return [canvas, context];
}

const pngBase64 = (canvas: HTMLCanvasElement) => {
  const url = canvas.toDataURL("image/png");
  const comma = url.indexOf(",");
  if (!url.startsWith("data:image/png") || comma < 0) throw new Error("no PNG");
  return url.slice(comma + 1);
};

async function drawGlyph(key: string, color: string, size: number): Promise<string | null> {
  try {
    const Glyph = await activityIconRegistry.load(key);
    if (!Glyph) return null;
    const element = (Glyph as unknown as (p: object) => ReactElement)({ size: Math.round(0.5 * size), color: "white" });
    const svg = glyphPictureSvg(element, color, size);
    const image = await loadImage("data:image/svg+xml;charset=utf-8," + encodeURIComponent(svg));
    const [canvas, context] = canvasOf(size);
    context.drawImage(image, 0, 0, size, size);
    return pngBase64(canvas);
  } catch {
    return null;
  }
}

function drawEmoji(text: string, size: number): string | null {
  try {
    const [canvas, context] = canvasOf(size);
    context.font = `${Math.round(0.7 * size)}px sans-serif`;
    context.textAlign = "center";
    context.textBaseline = "middle";
    context.fillText(text, size / 2, size / 2);
    return pngBase64(canvas);
  } catch {
    return null;
  }
}

/** Base64 PNG (no data-URL prefix) of an icon value, or null. */
export function renderAnyIconToBase64(value: string | null | undefined, color: string | null | undefined, size = 96): Promise<string | null> {
  if (!value) return Promise.resolve(null);
  const key = registryKey(value);
  const cacheKey = key !== null ? `widget:${value}:${color ?? ""}:${size}` : `emoji:${value}:${size}`;
  let job = cache.get(cacheKey);
  if (!job) {
    job = key !== null ? drawGlyph(key, color ?? "", size) : Promise.resolve(drawEmoji(value, size));
    cache.set(cacheKey, job);
  }
  return job;
}
