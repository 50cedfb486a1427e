// Short vibrations where the web view can vibrate; nothing elsewhere (desktop web views cannot).

const PATTERNS = {
  light: 30,
  medium: 50,
  heavy: 80,
  success: [30, 50, 30],
  warning: 100,
  error: [50, 30, 50, 30, 50],
  selection: 10,
} as const;

type Kind = keyof typeof PATTERNS;

function vibrate(pattern: number | readonly number[]): void {
  try {
    if (typeof navigator !== "undefined" && typeof navigator.vibrate === "function") {
      navigator.vibrate(pattern as number | number[]);
    }
  } catch {
    // not supported
  }
}

export const haptics = Object.fromEntries(
  (Object.keys(PATTERNS) as Kind[]).map((kind) => [kind, () => vibrate(PATTERNS[kind])]),
) as Record<Kind, () => void>;
