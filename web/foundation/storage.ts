// Guarded access to the web view's local and session storage. A read that fails counts as absent and a
// write that fails is ignored, so a full or disabled storage never breaks a page. Safe during prerender:
// without a window every read is absent and every write does nothing.

type Area = "localStorage" | "sessionStorage";

function area(which: Area): Storage | null {
  try {
    if (typeof window === "undefined") return null;
    return window[which] ?? null;
  } catch {
    return null;
  }
}

function read(which: Area, key: string): string | null {
  try {
    return area(which)?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

function write(which: Area, key: string, value: string): void {
  try {
    area(which)?.setItem(key, value);
  } catch {
    // storage full or refused: the value simply is not kept
  }
}

function remove(which: Area, key: string): void {
  try {
    area(which)?.removeItem(key);
  } catch {
    // nothing to do
  }
}

function keys(which: Area): string[] {
  try {
    const store = area(which);
    if (!store) return [];
    const found: string[] = [];
    for (let i = 0; i < store.length; i++) {
      const key = store.key(i);
      if (key !== null) found.push(key);
    }
    return found;
  } catch {
    return [];
  }
}

export const readLocal = (key: string) => read("localStorage", key);
export const writeLocal = (key: string, value: string) => write("localStorage", key, value);
export const removeLocal = (key: string) => remove("localStorage", key);
export const localKeys = () => keys("localStorage");

export const readSession = (key: string) => read("sessionStorage", key);
export const writeSession = (key: string, value: string) => write("sessionStorage", key, value);
export const removeSession = (key: string) => remove("sessionStorage", key);

/** Removes every local storage key that begins with `prefix`. */
export function removeLocalByPrefix(prefix: string): void {
  for (const key of localKeys()) {
    if (key.startsWith(prefix)) removeLocal(key);
  }
}
