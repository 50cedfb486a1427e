// The last answer of a few slow requests, per user, in local storage, so a page can show it at once
// while it asks again. Keys are "lastAnswer:<name>:<user id>"; a sign-out removes them all.
import { readLocal, removeLocalByPrefix, writeLocal } from "../storage";

export const answerCachePrefix = "lastAnswer:";

type UserId = number | string | null | undefined;

const hasUser = (userId: UserId): userId is number | string => userId !== null && userId !== undefined && userId !== "";

export function answerCacheKey(name: string, userId: number | string): string {
  return `${answerCachePrefix}${name}:${userId}`;
}

export const answerCache = {
  read<T = unknown>(name: string, userId: UserId): T | null {
    if (!hasUser(userId)) return null;
    const raw = readLocal(answerCacheKey(name, userId));
    if (raw === null) return null;
    try {
      return JSON.parse(raw) as T;
    } catch {
      return null;
    }
  },
  write(name: string, userId: UserId, value: unknown): void {
    if (!hasUser(userId)) return;
    let text: string | undefined;
    try {
      text = JSON.stringify(value);
    } catch {
      return;
    }
    if (text !== undefined) writeLocal(answerCacheKey(name, userId), text);
  },
  clearAll(): void {
    removeLocalByPrefix(answerCachePrefix);
  },
};
