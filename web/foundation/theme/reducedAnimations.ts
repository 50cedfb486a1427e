// The reduced-animations device setting: "true" or "false" under "reduced-animations" (absent = off),
// the class "reduced-animations" on the root element while on, and the window event
// "reduced-animations-changed" (detail: the new value) on every change.
import { useCallback, useSyncExternalStore } from "react";
import { deviceFlagSetting } from "@/foundation/deviceFlag";

export const REDUCED_ANIMATIONS_KEY = "reduced-animations";
export const REDUCED_ANIMATIONS_EVENT = "reduced-animations-changed";
export const REDUCED_ANIMATIONS_CLASS = "reduced-animations";

const setting = deviceFlagSetting(REDUCED_ANIMATIONS_KEY, REDUCED_ANIMATIONS_EVENT, false);
const read = setting.read;

function applyClass(on: boolean): void {
  if (typeof document === "undefined") return;
  document.documentElement.classList.toggle(REDUCED_ANIMATIONS_CLASS, on);
}

function set(on: boolean): void {
  applyClass(on);
  setting.write(on);
}

/** Calls back with the new value on a change in this window (event) or the other one (storage). */
function subscribe(onChange: (on: boolean) => void): () => void {
  return setting.subscribe(onChange);
}

export const reducedAnimations = { read, set, subscribe, applyClass };

export function useReducedAnimations(): { isReduced: boolean; toggle: () => void; setReduced: (on: boolean) => void } {
  const isReduced = useSyncExternalStore(subscribe, read, () => false);
  const toggle = useCallback(() => set(!read()), []);
  return { isReduced, toggle, setReduced: set };
}
