"use client";
// Interaction hooks of the kit: window width, touch-only switching, long press.
import { useCallback, useRef, useSyncExternalStore, type PointerEvent } from "react";
import { haptics } from "./haptics";

/** Whether the media query holds now; follows changes. */
export function useMediaQuery(query: string): boolean {
  const subscribe = useCallback(
    (onChange: () => void) => {
      const list = window.matchMedia?.(query);
      if (!list) return () => {};
      list.addEventListener("change", onChange);
      return () => list.removeEventListener("change", onChange);
    },
    [query],
  );
  return useSyncExternalStore(subscribe, () => window.matchMedia?.(query).matches ?? false, () => false);
}

export const MOBILE_MAX_WIDTH = 768;

/** Whether the window is at most 768 px wide; follows changes. */
export function useIsMobile(): boolean {
  return useMediaQuery(`(max-width: ${MOBILE_MAX_WIDTH}px)`);
}

/** Whether the window is at least `pixels` wide; follows changes. */
export function useMinWidth(pixels: number): boolean {
  return useMediaQuery(`(min-width: ${pixels}px)`);
}

/** Pointer handlers that flip an open state on touch and pen taps only; mouse clicks go the normal way. */
export function useTouchSwitch(setOpen: (update: (open: boolean) => boolean) => void) {
  return {
    onPointerDown(event: PointerEvent) {
      if (event.pointerType === "mouse") return;
      event.preventDefault();
    },
    onPointerUp(event: PointerEvent) {
      if (event.pointerType === "mouse") return;
      event.preventDefault();
      setOpen((open) => !open);
    },
  };
}

export const LONG_PRESS_MS = 400;
export const LONG_PRESS_SLOP_PX = 10;

/**
 * On touch, holding 400 ms without moving more than 10 px calls `onOpen` (with a medium haptic); a
 * shorter tap calls `onTap`. A mouse press opens at once.
 */
export function useLongPress(onOpen: () => void, onTap?: () => void) {
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const start = useRef<{ x: number; y: number } | null>(null);
  const fired = useRef(false);

  const cancel = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
  };

  return {
    onPointerDown(event: PointerEvent) {
      if (event.pointerType === "mouse") {
        onOpen();
        return;
      }
      fired.current = false;
      start.current = { x: event.clientX, y: event.clientY };
      cancel();
      timer.current = setTimeout(() => {
        timer.current = null;
        fired.current = true;
        haptics.medium();
        onOpen();
      }, LONG_PRESS_MS);
    },
    onPointerMove(event: PointerEvent) {
      if (!start.current || !timer.current) return;
      if (Math.hypot(event.clientX - start.current.x, event.clientY - start.current.y) > LONG_PRESS_SLOP_PX) {
        cancel();
        start.current = null;
      }
    },
    onPointerUp(event: PointerEvent) {
      if (event.pointerType === "mouse") return;
      const wasPending = timer.current !== null;
      cancel();
      if (wasPending && start.current && !fired.current) onTap?.();
      start.current = null;
    },
    onPointerCancel() {
      cancel();
      start.current = null;
    },
  };
}
