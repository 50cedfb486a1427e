// Start with the desktop session: the user's stored wish, and its reconciliation with the autostart entry
// when a window starts (the entry may have been removed behind the program's back).
import { autostart, startWithOsRefused } from "@/foundation/shell";
import { readLocal, writeLocal } from "@/foundation/storage";

export const startWithOSIntentKey = "start-with-os-intent";

/** "true" true, "false" false, anything else (or unreadable storage) none. */
export function readStartWithOSIntent(): boolean | null {
  const raw = readLocal(startWithOSIntentKey);
  return raw === "true" ? true : raw === "false" ? false : null;
}

export function saveStartWithOSIntent(value: boolean): void {
  writeLocal(startWithOSIntentKey, value ? "true" : "false");
}

export interface StartWithOSDecision {
  register: boolean;
  intent: boolean;
}

/** What to do given the desktop's refusal, whether the entry exists, and the stored wish. */
export function decideStartWithOS(refused: boolean, registered: boolean, intent: boolean | null): StartWithOSDecision {
  if (refused) return { register: false, intent: false };
  if (intent === null) return { register: false, intent: registered };
  if (intent && !registered) return { register: true, intent: true };
  return { register: false, intent: registered };
}

export interface StartWithOSPorts {
  isEnabled(): Promise<boolean>;
  refused(): Promise<boolean>;
  enable(): Promise<unknown>;
}

const shellPorts: StartWithOSPorts = {
  isEnabled: autostart.isEnabled,
  refused: () => startWithOsRefused().catch(() => true),
  enable: autostart.enable,
};

/** Restores a wished-for entry that has gone, else lets the stored wish follow the desktop. */
export async function reconcileStartWithOS(ports: StartWithOSPorts = shellPorts): Promise<void> {
  try {
    const [registered, refused] = await Promise.all([ports.isEnabled(), ports.refused().catch(() => true)]);
    const decision = decideStartWithOS(refused, registered === true, readStartWithOSIntent());
    if (decision.register) await ports.enable();
    saveStartWithOSIntent(decision.intent);
  } catch {
    // the plugin is unavailable: nothing changes
  }
}
