// The tracking band's fold: a device setting ("true"/"false" under "tracking-band-folded", absent =
// unfolded) mirrored as data-band-folded on the root element and announced to both windows.
import { useEffect, useSyncExternalStore } from "react";
import { readLocal, writeLocal } from "@/foundation/storage";

export const BAND_FOLDED_KEY = "tracking-band-folded";
export const BAND_FOLDED_EVENT = "tracking-band-folded-changed";

function isFolded(): boolean {
  return readLocal(BAND_FOLDED_KEY) === "true";
}

function applyFold(folded: boolean): void {
  if (folded) document.documentElement.setAttribute("data-band-folded", "true");
  else document.documentElement.removeAttribute("data-band-folded");
}

export function setTrackingBandFolded(folded: boolean): void {
  writeLocal(BAND_FOLDED_KEY, folded ? "true" : "false");
  applyFold(folded);
  window.dispatchEvent(new CustomEvent(BAND_FOLDED_EVENT, { detail: folded }));
}

export function flipTrackingBandFold(): void {
  setTrackingBandFolded(!isFolded());
}

function subscribe(onChange: () => void): () => void {
  const onEvent = () => onChange();
  const onStorage = (event: StorageEvent) => {
    if (event.key !== BAND_FOLDED_KEY) return;
    applyFold(event.newValue === "true");
    onChange();
  };
  window.addEventListener(BAND_FOLDED_EVENT, onEvent);
  window.addEventListener("storage", onStorage);
  return () => {
    window.removeEventListener(BAND_FOLDED_EVENT, onEvent);
    window.removeEventListener("storage", onStorage);
  };
}

/** The fold, kept on the root element from the first render on (a stored fold survives a reload). */
export function useTrackingBandFolded(): boolean {
  const folded = useSyncExternalStore(subscribe, isFolded, () => false);
  useEffect(() => applyFold(folded), [folded]);
  return folded;
}
