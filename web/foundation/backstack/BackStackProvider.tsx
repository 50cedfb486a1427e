"use client";
// One back stack per window, reached through hooks. Overlays register while open; this build has no
// platform back action, so they close through their own buttons and Escape, but the order is kept for
// anything that calls closeTop.
import { createContext, useCallback, useContext, useEffect, useRef, useState, type ReactNode } from "react";
import { createBackStack, type BackStack } from "./backStack";

const BackStackContext = createContext<BackStack | null>(null);

export function BackStackProvider({ children }: { children: ReactNode }) {
  const [stack] = useState(createBackStack);
  return <BackStackContext.Provider value={stack}>{children}</BackStackContext.Provider>;
}

/** The window's back stack; components outside the provider (tests, isolated widgets) get none. */
export function useBackStack(): BackStack | null {
  return useContext(BackStackContext);
}

/** While `open`, keeps one entry on the back stack that calls the latest `close`. */
export function useBackStackEntry(open: boolean, close: () => void): void {
  const stack = useBackStack();
  const latest = useRef(close);
  useEffect(() => {
    latest.current = close;
  });
  useEffect(() => {
    if (!open || !stack) return;
    return stack.push(() => latest.current());
  }, [open, stack]);
}

/** While `active`, keeps one hold on the back stack. */
export function useBackHold(active: boolean): void {
  const stack = useBackStack();
  useEffect(() => {
    if (!active || !stack) return;
    return stack.hold();
  }, [active, stack]);
}

/**
 * Open state of an overlay, controlled (`open` given) or not, that keeps a back-stack entry while open.
 * The entry's close action sets the state to closed and reports false to `onChange`.
 */
export function useBackStackOpenState(
  open: boolean | undefined,
  defaultOpen: boolean | undefined,
  onChange: ((open: boolean) => void) | undefined,
): [boolean, (open: boolean) => void] {
  const [inner, setInner] = useState(defaultOpen ?? false);
  const controlled = open !== undefined;
  const value = controlled ? open : inner;
  const setOpen = useCallback(
    (next: boolean) => {
      if (!controlled) setInner(next);
      onChange?.(next);
    },
    [controlled, onChange],
  );
  useBackStackEntry(value, () => setOpen(false));
  return [value, setOpen];
}
