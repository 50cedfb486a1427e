// Whether the desktop shows a tray: the shell's answer to `tray_available`, asked once per page load and
// shared by every user of the hook. True until it is known, outside the shell, and when the call fails.
import { useEffect, useState } from "react";
import { isDesktopShell, trayAvailable } from "@/foundation/shell";

let answer: Promise<boolean> | null = null;
let known: boolean | null = null;

export function trayAvailability(): Promise<boolean> {
  if (!isDesktopShell()) return Promise.resolve(true);
  answer ??= trayAvailable()
    .then((available) => available !== false)
    .catch(() => true)
    .then((available) => (known = available));
  return answer;
}

export function useTrayAvailable(): boolean {
  const [available, setAvailable] = useState(() => known ?? true);
  useEffect(() => {
    let live = true;
    void trayAvailability().then((value) => live && setAvailable(value));
    return () => {
      live = false;
    };
  }, []);
  return available;
}

/** For tests: forget the answer of this page load. */
export function resetTrayAvailability(): void {
  answer = null;
  known = null;
}
