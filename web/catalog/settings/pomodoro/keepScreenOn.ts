// Whether a running pomodoro keeps the screen on: a device preference that only native phone builds
// act on. On unless "false" is stored; unreadable storage reads as on.
import { readLocal, writeLocal } from "@/foundation/storage";

export const keepScreenOnKey = "pomodoro_keep_screen_on";

export const keepScreenOnPref = {
  read: (): boolean => readLocal(keepScreenOnKey) !== "false",
  write: (on: boolean): void => writeLocal(keepScreenOnKey, on ? "true" : "false"),
};
