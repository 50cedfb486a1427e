"use client";
// An activity's picture from its stored value: a registry glyph in the activity's colour, a country
// flag as a flag picture, any other emoji as text, or the clock glyph when there is nothing to draw.
import { Clock } from "lucide-react";
import { flagEmoji } from "@/foundation/colors";
import { registryKey, shownIconValue, useRegistryGlyph } from "./registry";

export interface ActivityIconProps {
  icon: string | null | undefined;
  iconColor?: string | null;
  size?: number;
  fallbackColor?: string;
  showFallback?: boolean;
  /** Scale of plain emoji text against the size (0.9 here, 0.75 on tiles). */
  emojiScale?: number;
  className?: string;
}

export type IconKind = "none" | "glyph" | "flag" | "emoji";

/** Which of the four forms a stored value takes. */
export function iconKind(value: string | null | undefined): IconKind {
  const shown = shownIconValue(value);
  if (!shown) return "none";
  if (registryKey(shown) !== null) return "glyph";
  if (flagEmoji.isFlagEmoji(shown) && !flagEmoji.isNamedFlag(shown)) return "flag";
  return "emoji";
}

export function ActivityIcon({
  icon,
  iconColor,
  size = 16,
  fallbackColor = "#374151",
  showFallback = true,
  emojiScale = 0.9,
  className,
}: ActivityIconProps) {
  const kind = iconKind(icon);
  const Glyph = useRegistryGlyph(kind === "glyph" ? icon : null);
  if (kind === "none") {
    return showFallback ? <Clock aria-hidden width={size} height={size} className={`text-muted-foreground ${className ?? ""}`} /> : null;
  }
  if (kind === "glyph") {
    // Until its set has loaded the glyph keeps its place.
    if (!Glyph) return <span aria-hidden className={className} style={{ display: "inline-block", width: size, height: size }} />;
    return <Glyph aria-hidden size={size} color={iconColor || fallbackColor} className={className} />;
  }
  if (kind === "flag") {
    const code = flagEmoji.countryCode(icon!)!;
    return <span aria-hidden className={`${flagEmoji.flagClass(code)} ${className ?? ""}`} style={{ fontSize: size }} />;
  }
  return (
    <span aria-hidden className={className} style={{ fontSize: emojiScale * size, lineHeight: 1 }}>
      {icon}
    </span>
  );
}
