// The page side of the shell's IPC bridge. The shell injects one frozen
// object, `window.__QUENLO_BRIDGE__`, into the pages it serves itself; its
// presence is what makes `isDesktopShell` true. Everything here is safe to
// import during prerender: `window` is only read inside the functions.

/** Extra parts of a call: raw bytes and headers (used by file writes). */
export interface InvokeOptions {
  headers?: Record<string, string>;
  body?: Uint8Array;
}

/** The object the shell injects (or the fake of `./fake`). */
export interface QuenloBridge {
  /** The label of the window this page lives in ("main", "floating-panel"). */
  readonly label: string;
  /** Runs a command; rejects with the shell's error text (a string). */
  invoke(command: string, args?: unknown, options?: InvokeOptions): Promise<unknown>;
  /** Registers a function the shell can call with event messages; returns its id. */
  callback(fn: (message: unknown) => void): number;
  /** Forgets a function registered with `callback`. */
  uncallback(id: number): void;
}

declare global {
  interface Window {
    __QUENLO_BRIDGE__?: QuenloBridge;
  }
}

/** The injected bridge, or undefined outside the shell (and during prerender). */
export function bridge(): QuenloBridge | undefined {
  if (typeof window === "undefined") return undefined;
  return window.__QUENLO_BRIDGE__;
}

/** True when the page runs inside the desktop shell. */
export function isDesktopShell(): boolean {
  return bridge() !== undefined;
}

/** The text of a rejected call: the shell rejects with plain strings. */
export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

/**
 * Invokes a shell command by name with JSON arguments. Outside the shell the
 * promise rejects with "not running inside the desktop shell".
 */
export function invoke<T = unknown>(command: string, args?: Record<string, unknown>, options?: InvokeOptions): Promise<T> {
  const b = bridge();
  if (!b) return Promise.reject("not running inside the desktop shell");
  return b.invoke(command, args ?? {}, options) as Promise<T>;
}
