import { describe, expect, it } from "vitest";
import { commitNumber, pomodoroBounds } from "./numberRule";

const focus = pomodoroBounds.pomodoro_focus_duration;
const sessions = pomodoroBounds.pomodoro_sessions_before_long_break;

describe("pomodoro number fields", () => {
  it.each([
    ["25.7", 20, focus, { kind: "save", value: 25 }],
    ["  30 ", 25, focus, { kind: "save", value: 30 }],
    ["120", 25, focus, { kind: "save", value: 120 }],
    ["1", 25, focus, { kind: "save", value: 1 }],
    ["25", 25, focus, { kind: "keep" }],
    ["25.9", 25, focus, { kind: "keep" }],
    ["0", 25, focus, { kind: "restore" }],
    ["0.5", 25, focus, { kind: "restore" }],
    ["121", 25, focus, { kind: "restore" }],
    ["", 25, focus, { kind: "restore" }],
    ["   ", 25, focus, { kind: "restore" }],
    ["abc", 25, focus, { kind: "restore" }],
    ["-5", 25, focus, { kind: "restore" }],
    ["12abc", 25, focus, { kind: "restore" }],
    [".5", 25, focus, { kind: "restore" }],
    ["11", 4, sessions, { kind: "restore" }],
    ["10", 4, sessions, { kind: "save", value: 10 }],
  ])("%j with %i stored", (text, stored, bounds, expected) => {
    expect(commitNumber(text, stored, bounds)).toEqual(expected);
  });
});
