"use client";
// "/settings/pomodoro": the pomodoro timer's switch, durations, behaviour and sounds, all on the account.
import { Bell, Info, Play, Timer } from "lucide-react";
import { useEffect, useId, useState, type ReactNode } from "react";
import { accountSetting, type AccountSettingKey } from "@/foundation/api/records";
import { OfflineNotice, useDisplayedOnline } from "@/foundation/connectivity";
import { useAuth } from "@/foundation/session/auth";
import { Button } from "@/foundation/ui/button";
import { Card, CardContent, CardHeader, CardTitle } from "@/foundation/ui/card";
import { Input } from "@/foundation/ui/input";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/foundation/ui/select";
import { soundPlayer, sounds, usePomodoro } from "@/tracking/pomodoro";
import { AccountSwitchRow, SettingCard } from "../frame/SettingRows";
import { SettingsLayout, SettingsLoading } from "../frame/SettingsLayout";
import { useSaveAccountSetting } from "../frame/accountSetting";
import { commitNumber, pomodoroBounds, type PomodoroNumberKey } from "./numberRule";

export function PomodoroSettingsPage() {
  return (
    <SettingsLayout activeTab="pomodoro">
      <PomodoroSettings />
    </SettingsLayout>
  );
}

function PomodoroSettings() {
  const { user } = useAuth();
  const online = useDisplayedOnline();
  if (!user) return <SettingsLoading />;
  if (!online) return <OfflineNotice feature="Pomodoro settings" />;
  return (
    <div className="grid gap-6">
      <SettingCard>
        <AccountSwitchRow
          setting="pomodoro_enabled"
          icon={<Timer />}
          title="Pomodoro timer"
          summary="Focus and break cycles on a timer."
          details="You choose the focus and the break activity in the timer itself. Durations, behaviour and sounds appear below once it is on."
        />
      </SettingCard>
      {accountSetting(user, "pomodoro_enabled") && <PomodoroDetails />}
    </div>
  );
}

function SettingsCard({ title, children }: { title: string; children: ReactNode }) {
  return (
    <Card>
      <CardHeader>
        <CardTitle>{title}</CardTitle>
      </CardHeader>
      <CardContent className="grid gap-3">{children}</CardContent>
    </Card>
  );
}

function PomodoroDetails() {
  const { user } = useAuth();
  const { isActive } = usePomodoro();
  return (
    <>
      {isActive && (
        <p role="note" className="flex gap-2 rounded-lg border border-amber-500/40 bg-amber-500/10 p-3 text-sm">
          <Info aria-hidden className="mt-0.5 size-4 shrink-0 text-amber-600" />
          A pomodoro is running. Durations, behaviour and sounds apply from the next pomodoro; stopping tracking with the session applies at once.
        </p>
      )}
      <SettingsCard title="Timer durations">
        <div className="grid gap-3 sm:grid-cols-2">
          <NumberField settingKey="pomodoro_focus_duration" label="Focus (min)" />
          <NumberField settingKey="pomodoro_short_break_duration" label="Short break (min)" />
          <NumberField settingKey="pomodoro_long_break_duration" label="Long break (min)" />
          <NumberField settingKey="pomodoro_sessions_before_long_break" label="Sessions in series" />
        </div>
      </SettingsCard>
      <SettingsCard title="Behavior">
        <SwitchRow setting="pomodoro_auto_switch_mode" label="Automatically switch between focus and break" />
        {!accountSetting(user, "pomodoro_auto_switch_mode") && (
          <div className="grid gap-3 pl-3">
            <p className="text-sm text-muted-foreground">Timer will extend when it runs out. Use the skip button to switch manually.</p>
            <div className="grid gap-3 sm:grid-cols-2">
              <NumberField settingKey="pomodoro_extra_focus_minutes" label="Extra focus (min)" />
              <NumberField settingKey="pomodoro_extra_break_minutes" label="Extra break (min)" />
            </div>
          </div>
        )}
        <SwitchRow setting="pomodoro_prompt_activity_switch" label="Ask which activity to switch to when changing phase" />
        <SwitchRow
          setting="pomodoro_stop_tracking_with_session"
          label="Stop tracking when I stop a session"
          note="Stop session also stops the activity the pomodoro was tracking. Anything else running keeps going."
        />
      </SettingsCard>
      <SettingsCard title="Sounds">
        <SoundRow settingKey="pomodoro_sound_focus_end" label="Focus ended" />
        <SoundRow settingKey="pomodoro_sound_break_end" label="Break ended" />
        <SoundRow settingKey="pomodoro_sound_extra_time" label="Extra time added" />
      </SettingsCard>
    </>
  );
}

function SwitchRow({ setting, label, note }: { setting: AccountSettingKey; label: string; note?: string }) {
  return <AccountSwitchRow setting={setting} title={label} note={note && <p className="mt-0.5 text-sm text-muted-foreground">{note}</p>} />;
}

function NumberField({ settingKey, label }: { settingKey: PomodoroNumberKey; label: string }) {
  const id = useId();
  const { user } = useAuth();
  const save = useSaveAccountSetting();
  const stored = accountSetting(user, settingKey) as number;
  const [text, setText] = useState(String(stored));
  useEffect(() => setText(String(stored)), [stored]);

  const commit = () => {
    const outcome = commitNumber(text, stored, pomodoroBounds[settingKey]);
    if (outcome.kind === "restore") setText(String(stored));
    else if (outcome.kind === "save") void save(settingKey, outcome.value);
  };
  const { min, max } = pomodoroBounds[settingKey];
  return (
    <div className="grid gap-1.5">
      <label htmlFor={id} className="text-sm font-medium">
        {label}
      </label>
      <Input
        id={id}
        inputMode="numeric"
        aria-description={`${min} to ${max}`}
        value={text}
        onChange={(e) => setText(e.target.value)}
        onBlur={commit}
        onKeyDown={(e) => {
          if (e.key === "Enter") e.currentTarget.blur();
        }}
      />
    </div>
  );
}

function SoundRow({ settingKey, label }: { settingKey: AccountSettingKey & `pomodoro_sound_${string}`; label: string }) {
  const { user } = useAuth();
  const save = useSaveAccountSetting();
  const stored = accountSetting(user, settingKey) as string;
  const [shown, setShown] = useState(stored);
  useEffect(() => setShown(stored), [stored]);
  const choose = async (id: string) => {
    setShown(id);
    if (!(await save(settingKey, id))) setShown(stored);
  };
  return (
    <div className="flex flex-wrap items-center gap-3">
      <span className="flex min-w-40 flex-1 items-center gap-2 text-sm font-medium">
        <Bell aria-hidden className="size-4 text-muted-foreground" />
        {label}
      </span>
      <Select value={shown} onValueChange={(id) => void choose(id)}>
        <SelectTrigger aria-label={label} className="min-w-48">
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          {sounds.map((sound) => (
            <SelectItem key={sound.id} value={sound.id}>
              {sound.label}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
      <Button variant="outline" size="icon" title="Preview sound" aria-label={`Preview sound: ${label}`} onClick={() => soundPlayer.playSound(shown)}>
        <Play />
      </Button>
    </div>
  );
}
