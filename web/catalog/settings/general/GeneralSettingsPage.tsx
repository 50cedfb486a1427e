"use client";
// "/settings/general": the theme and battery saver of this device, and the tracking screen's account
// settings, where the tracking band and parallel tracking hold each other.
import * as RadioGroup from "@radix-ui/react-radio-group";
import { BatteryLow, Goal, Layers, MessageCircle, Palette, PanelBottom } from "lucide-react";
import { useSyncExternalStore, type ReactNode } from "react";
import { accountSetting } from "@/foundation/api/records";
import { cn } from "@/foundation/cn";
import { useAuth } from "@/foundation/session/auth";
import { useReducedAnimations } from "@/foundation/theme/reducedAnimations";
import { useTheme } from "@/foundation/theme/ThemeProvider";
import type { ThemeSetting } from "@/foundation/theme/theme";
import { useTimeTracking } from "@/tracking";
import { CheckboxRow } from "../frame/CheckboxRow";
import { SettingText } from "../frame/SettingText";
import { SettingsLayout } from "../frame/SettingsLayout";
import { AccountSwitchRow } from "../frame/SettingRows";
import { bandParallelLocks } from "./interlock";

const themeChoices: { value: ThemeSetting; label: string }[] = [
  { value: "system", label: "System" },
  { value: "light", label: "Light" },
  { value: "dark", label: "Dark" },
];

const noSubscribe = () => () => {};
const useMounted = () => useSyncExternalStore(noSubscribe, () => true, () => false);

export function SettingsGroup({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section aria-label={title} className="mb-8">
      <h2 className="mb-3 text-sm font-semibold uppercase tracking-wide text-muted-foreground">{title}</h2>
      <div className="divide-y divide-border rounded-xl border border-border bg-card">{children}</div>
    </section>
  );
}

function ThemeChoice() {
  const { theme, setTheme } = useTheme();
  const mounted = useMounted();
  return (
    <div className="flex flex-wrap items-center gap-4 p-3">
      <SettingText icon={<Palette />} title="Theme" summary="Stored on this device only." indent="none" />
      <RadioGroup.Root
        aria-label="Theme"
        value={mounted ? theme : ""}
        onValueChange={(value) => setTheme(value as ThemeSetting)}
        loop
        className="flex gap-1 rounded-lg bg-muted p-1"
      >
        {themeChoices.map((choice) => (
          <RadioGroup.Item
            key={choice.value}
            value={choice.value}
            className={cn(
              "rounded-md px-3 py-1.5 text-sm outline-none transition-colors focus-visible:ring-[3px] focus-visible:ring-ring/50",
              "data-[state=checked]:bg-background data-[state=checked]:font-medium data-[state=checked]:shadow-sm",
            )}
          >
            {choice.label}
          </RadioGroup.Item>
        ))}
      </RadioGroup.Root>
    </div>
  );
}

export function GeneralSettingsPage() {
  return (
    <SettingsLayout activeTab="general">
      <GeneralSettings />
    </SettingsLayout>
  );
}

function GeneralSettings() {
  const { user } = useAuth();
  const { isReduced, setReduced } = useReducedAnimations();
  const { refreshCurrentTracking } = useTimeTracking();
  const locks = bandParallelLocks({
    band: accountSetting(user, "tracking_band_enabled"),
    parallel: accountSetting(user, "parallel_tracking_enabled"),
  });

  return (
    <>
      <SettingsGroup title="Appearance">
        <ThemeChoice />
        <CheckboxRow checked={isReduced} onCheckedChange={setReduced} label="Battery saver">
          <SettingText
            icon={<BatteryLow />}
            title="Battery saver"
            summary="Fewer animations, to save battery."
            details="Stored on this device only."
          />
        </CheckboxRow>
      </SettingsGroup>
      <SettingsGroup title="Tracking screen">
        <AccountSwitchRow
          setting="tracking_band_enabled"
          label="Tracking band"
          icon={<PanelBottom />}
          title="Tracking band"
          summary="A strip along the bottom of every screen with what you're tracking."
          details="It shows the activity and how long it has been running. Stored on your account, so it follows you to every device."
          locked={locks.bandLocked}
          lockedText="The band is where several running activities are shown, so turn tracking several at once off before turning this off."
        />
        <AccountSwitchRow
          setting="parallel_tracking_enabled"
          label="Track several activities at once"
          icon={<Layers />}
          title="Track several at once"
          summary="A tap starts or stops just that activity — up to five run at once."
          details="With this off, starting an activity ends the one before it. With it on, a tap starts or stops only the activity you tapped, and everything running shows in the tracking band. Stored on your account, so it follows you to every device. Turning it on or off never starts or stops anything that is already running."
          locked={locks.parallelLocked}
          lockedText="Turn the tracking band on first — it is where the activities you are running are shown."
          onSaved={(on) => {
            if (!on) void refreshCurrentTracking();
          }}
        />
        <AccountSwitchRow
          setting="goal_remaining_enabled"
          label="Show time left to goal"
          icon={<Goal />}
          title="Show time left to goal"
          summary="Beside a goal, how much is left today to reach it or before going over."
          details="Counted against today's target: 40m left for a minimum, 20m left or 10m over for a maximum, short or over for an exact goal; a met goal shows a green tick instead. Shown at the end of the goal pill and under the time on a tile. Stored on your account, so it follows you to every device."
        />
        <AccountSwitchRow
          setting="support_button_enabled"
          label="Support chat button"
          icon={<MessageCircle />}
          title="Support chat button"
          summary="The round chat button in the corner of the screen."
          details="With it off, support is still in Settings, Help & about, Contact support, and answers still reach you by notification and email. Stored on your account, so it follows you to every device."
        />
      </SettingsGroup>
    </>
  );
}
