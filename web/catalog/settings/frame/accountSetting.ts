"use client";
// Account settings live on the user record: each change is one PATCH of one key, and only the service's
// answer changes what the page shows. A refusal shows the service's message; the old value stays.
import { useCallback, useRef, useState } from "react";
import { apiClient, isSessionExpiredError, isTransportFailure } from "@/foundation/api/client";
import { accountSetting, type AccountSettingKey, type UserProfile } from "@/foundation/api/records";
import { useAuth } from "@/foundation/session/auth";
import { useToast } from "@/foundation/toast/ToastProvider";

export const settingRefusedText = "That setting could not be saved.";
export const settingUnsentText = "Quenlo could not be reached, so the setting is unchanged.";

/** The text to show for a failed save, or null when nothing should show (an ended session). */
export function settingFailureText(error: unknown): string | null {
  if (isSessionExpiredError(error)) return null;
  if (isTransportFailure(error)) return settingUnsentText;
  return error instanceof Error && error.message ? error.message : settingRefusedText;
}

/** Saves one account setting; resolves with the new user record, or null when it was not saved. */
export function useSaveAccountSetting() {
  const { updateUser } = useAuth();
  const { showToast } = useToast();
  return useCallback(
    async (key: string, value: unknown): Promise<UserProfile | null> => {
      try {
        const user = await apiClient.updateProfile({ [key]: value });
        updateUser(user);
        return user;
      } catch (error) {
        const text = settingFailureText(error);
        console.error(`Failed to update ${key}:`, error instanceof Error ? error.message : String(error));
        if (text) showToast(text, "error");
        return null;
      }
    },
    [updateUser, showToast],
  );
}

/** One boolean account setting: its value (the default when the record lacks it), busy while saving. */
export function useAccountSwitch(key: AccountSettingKey & string) {
  const { user } = useAuth();
  const save = useSaveAccountSetting();
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  const value = accountSetting(user, key) as boolean;
  const set = useCallback(
    async (next: boolean) => {
      if (running.current) return null;
      running.current = true;
      setBusy(true);
      try {
        return await save(key, next);
      } finally {
        running.current = false;
        setBusy(false);
      }
    },
    [key, save],
  );
  return { value, busy, set };
}
