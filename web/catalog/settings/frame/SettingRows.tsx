"use client";
// The rows most settings are made of: a card around a row, and a row over one boolean account setting.
import type { ReactNode } from "react";
import type { AccountSettingKey } from "@/foundation/api/records";
import { Card } from "@/foundation/ui/card";
import { CheckboxRow } from "./CheckboxRow";
import { SettingText } from "./SettingText";
import { useAccountSwitch } from "./accountSetting";

export function SettingCard({ children }: { children: ReactNode }) {
  return (
    <Card className="py-3">
      <div className="px-3">{children}</div>
    </Card>
  );
}

export interface AccountSwitchRowProps {
  setting: AccountSettingKey & string;
  /** The row's name for assistive technology; the title when not given. */
  label?: string;
  icon?: ReactNode;
  title: string;
  summary?: ReactNode;
  details?: ReactNode;
  /** The switch may not be used now, for the reason `lockedText` gives. */
  locked?: boolean;
  lockedText?: string;
  /** More lines under the text. */
  note?: ReactNode;
  /** After the service stored the new value. */
  onSaved?: (value: boolean) => void;
}

/** One boolean account setting: disabled while it saves, showing only what the service confirmed. */
export function AccountSwitchRow({ setting, label, icon, title, summary, details, locked = false, lockedText, note, onSaved }: AccountSwitchRowProps) {
  const toggle = useAccountSwitch(setting);
  const flip = async (next: boolean) => {
    if (await toggle.set(next)) onSaved?.(next);
  };
  return (
    <CheckboxRow checked={toggle.value} onCheckedChange={(v) => void flip(v)} label={label ?? title} disabled={locked || toggle.busy}>
      <div className="min-w-0 flex-1">
        <SettingText icon={icon} title={title} summary={summary} details={details} />
        {note}
        {locked && lockedText && <p className="mt-1 text-sm text-amber-600 dark:text-amber-400">{lockedText}</p>}
      </div>
    </CheckboxRow>
  );
}
