// Counts the starts of a user, so the track page can suggest the pomodoro after a few of them.
import { readLocal, removeLocal, writeLocal } from "@/foundation/storage";

export const POMODORO_NUDGE_THRESHOLD = 5;
const KEY_PREFIX = "pomodoroNudge.trackingCount";

export function pomodoroNudgeKey(userId: number): string {
  return `${KEY_PREFIX}.${userId}`;
}

export function trackingStartCount(userId: number | null | undefined): number {
  if (userId == null) return 0;
  const n = Number.parseInt(readLocal(pomodoroNudgeKey(userId)) ?? "", 10);
  return Number.isFinite(n) && n > 0 ? n : 0;
}

/** After a successful start or switch, online or offline. */
export function countTrackingStart(userId: number | null | undefined): void {
  if (userId == null) return;
  writeLocal(pomodoroNudgeKey(userId), String(trackingStartCount(userId) + 1));
  removeLocal(KEY_PREFIX);
}
