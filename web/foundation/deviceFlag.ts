// A boolean device setting: the text "true" or "false" under a local storage key, announced by a window
// event named for it in this window and by the storage event in the other window of the program.
import { useCallback, useEffect, useState } from "react";
import { readLocal, writeLocal } from "./storage";

export interface DeviceFlagSetting {
  readonly key: string;
  readonly event: string;
  readonly defaultValue: boolean;
  /** "true" is on, an absent key the default, any other text off; unreadable storage the default. */
  read(): boolean;
  /** Stores the value (a failure is ignored) and announces it, also when storing failed. */
  write(value: boolean): void;
  /** Hears this window's announcements and the other window's storage changes of the key. */
  subscribe(listener: (value: boolean) => void): () => void;
}

export function parseDeviceFlag(raw: string | null, defaultValue: boolean): boolean {
  if (raw === null) return defaultValue;
  return raw === "true";
}

export function deviceFlagSetting(key: string, event: string, defaultValue: boolean): DeviceFlagSetting {
  return {
    key,
    event,
    defaultValue,
    read: () => parseDeviceFlag(readLocal(key), defaultValue),
    write(value) {
      writeLocal(key, value ? "true" : "false");
      if (typeof window !== "undefined") window.dispatchEvent(new CustomEvent(event, { detail: value }));
    },
    subscribe(listener) {
      if (typeof window === "undefined") return () => {};
      const onEvent = (e: Event) => listener(Boolean((e as CustomEvent<boolean>).detail));
      const onStorage = (e: StorageEvent) => {
        // A cleared storage (key null) also resets the flag to its default.
        if (e.key === key || e.key === null) listener(parseDeviceFlag(e.key === null ? null : e.newValue, defaultValue));
      };
      window.addEventListener(event, onEvent);
      window.addEventListener("storage", onStorage);
      return () => {
        window.removeEventListener(event, onEvent);
        window.removeEventListener("storage", onStorage);
      };
    },
  };
}

/** The full hook: the stored value at once, following changes; `setEnabled` shows and writes a new one. */
export function useDeviceFlag(setting: DeviceFlagSetting): { enabled: boolean; setEnabled: (value: boolean) => void } {
  const [enabled, setState] = useState(() => setting.read());
  useEffect(() => {
    setState(setting.read());
    return setting.subscribe(setState);
  }, [setting]);
  const setEnabled = useCallback(
    (value: boolean) => {
      setState(value);
      setting.write(value);
    },
    [setting],
  );
  return { enabled, setEnabled };
}

/** The read-only hook: false until mounted (the prerendered page knows no storage), then the stored value. */
export function useDeviceFlagValue(setting: DeviceFlagSetting): boolean {
  const [enabled, setState] = useState(false);
  useEffect(() => {
    setState(setting.read());
    return setting.subscribe(setState);
  }, [setting]);
  return enabled;
}
