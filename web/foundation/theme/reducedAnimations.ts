// The reduced-animations device setting: "true" or "false" under "reduced-animations" (absent = off),
// the class "reduced-animations" on the root element while on, and the window event
// "reduced-animations-changed" (detail: the new value) on every change.
import { useCallback, useSyncExternalStore } from "react";
import { readLocal, writeLocal } from "@/foundation/storage";

export const REDUCED_ANIMATIONS_KEY = "reduced-animations";
export const REDUCED_ANIMATIONS_EVENT = "reduced-animations-changed";
export const REDUCED_ANIMATIONS_CLASS = "reduced-animations";

function read(): boolean {
  return readLocal(REDUCED_ANIMATIONS_KEY) === "true";
}

function applyClass(on: boolean): void {
  if (typeof document === "undefined") return;
  document.documentElement.classList.toggle(REDUCED_ANIMATIONS_CLASS, on);
}

function set(on: boolean): void {
  writeLocal(REDUCED_ANIMATIONS_KEY, on ? "true" : "false");
  applyClass(on);
  window.dispatchEvent(new CustomEvent(REDUCED_ANIMATIONS_EVENT, { detail: on }));
}

/** Calls back with the new value on a change in this window (event) or the other one (storage). */
function subscribe(onChange: (on: boolean) => void): () => void {
  const onEvent = (event: Event) => onChange(Boolean((event as CustomEvent<boolean>).detail));
  const onStorage = (event: StorageEvent) => {
    if (event.key === REDUCED_ANIMATIONS_KEY) onChange(event.newValue === "true");
  };
  window.addEventListener(REDUCED_ANIMATIONS_EVENT, onEvent);
  window.addEventListener("storage", onStorage);
  return () => {
    window.removeEventListener(REDUCED_ANIMATIONS_EVENT, onEvent);
    window.removeEventListener("storage", onStorage);
  };
}

export const reducedAnimations = { read, set, subscribe, applyClass };

export function useReducedAnimations(): { isReduced: boolean; toggle: () => void; setReduced: (on: boolean) => void } {
  const isReduced = useSyncExternalStore(subscribe, read, () => false);
  const toggle = useCallback(() => set(!read()), []);
  return { isReduced, toggle, setReduced: set };
}
