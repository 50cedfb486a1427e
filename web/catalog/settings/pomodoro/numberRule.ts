// What a pomodoro number field does with its text when it loses focus.

export interface NumberBounds {
  min: number;
  max: number;
}

export type NumberCommit = { kind: "save"; value: number } | { kind: "keep" } | { kind: "restore" };

/**
 * The whole-number part of the text counts. Empty or unreadable text, 0 or a value outside the bounds puts
 * the stored value back; the stored value itself sends nothing; anything else is saved.
 */
export function commitNumber(text: string, stored: number, { min, max }: NumberBounds): NumberCommit {
  const match = /^\s*(\d+)(?:[.,]\d*)?\s*$/.exec(text);
  if (!match) return { kind: "restore" };
  const value = Number(match[1]);
  if (value === 0 || value < min || value > max) return { kind: "restore" };
  if (value === stored) return { kind: "keep" };
  return { kind: "save", value };
}

export const pomodoroBounds = {
  pomodoro_focus_duration: { min: 1, max: 120 },
  pomodoro_short_break_duration: { min: 1, max: 60 },
  pomodoro_long_break_duration: { min: 1, max: 120 },
  pomodoro_sessions_before_long_break: { min: 1, max: 10 },
  pomodoro_extra_focus_minutes: { min: 1, max: 60 },
  pomodoro_extra_break_minutes: { min: 1, max: 60 },
} as const satisfies Record<string, NumberBounds>;

export type PomodoroNumberKey = keyof typeof pomodoroBounds;
