// Switching start with the desktop session from the settings: the desktop's own reading decides what the
// switch ends on, and only a reading after a completed change becomes the stored wish.
import { autostart } from "@/foundation/shell";
import { saveStartWithOSIntent } from "@/tracking/desktop";

export interface AutostartPorts {
  enable(): Promise<unknown>;
  disable(): Promise<unknown>;
  isEnabled(): Promise<boolean>;
}

export const shellAutostart: AutostartPorts = autostart;

/** Shows the wished value at once, then what the desktop reports; resolves with the value shown last. */
export async function flipStartWithOS(
  next: boolean,
  before: boolean,
  show: (value: boolean) => void,
  ports: AutostartPorts = shellAutostart,
): Promise<boolean> {
  show(next);
  try {
    await (next ? ports.enable() : ports.disable());
    const reading = (await ports.isEnabled()) === true;
    show(reading);
    saveStartWithOSIntent(reading);
    return reading;
  } catch {
    try {
      const reading = (await ports.isEnabled()) === true;
      show(reading);
      return reading;
    } catch {
      show(before);
      return before;
    }
  }
}
