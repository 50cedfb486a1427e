"use client";
// "/settings/desktop": the floating panel, closing to the tray, the time on the tray icon and starting with
// the desktop session. The first three are device settings carried out by the desktop controllers.
import { useRouter } from "next/navigation";
import { AppWindow, Clock, PanelTop, Power } from "lucide-react";
import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { useIsDesktopApp } from "@/foundation/flags";
import { useCloseToTraySetting, useFloatingPanelSetting, useMenuBarTimeSetting, useTrayAvailable } from "@/tracking/desktop";
import { CheckboxRow } from "../frame/CheckboxRow";
import { SettingText } from "../frame/SettingText";
import { SettingCard } from "../frame/SettingRows";
import { SettingsLayout } from "../frame/SettingsLayout";
import { flipStartWithOS, shellAutostart } from "./startWithOS";

const userAgent = () => (typeof navigator === "undefined" ? "" : navigator.userAgent);
const noSubscribe = () => () => {};
const useUserAgent = () => useSyncExternalStore(noSubscribe, userAgent, () => "");

export function DesktopSettingsPage() {
  const desktop = useIsDesktopApp();
  const router = useRouter();
  useEffect(() => {
    if (!desktop) router.replace("/settings");
  }, [desktop, router]);
  if (!desktop) return null;
  return (
    <SettingsLayout activeTab="desktop">
      <DesktopSettings />
    </SettingsLayout>
  );
}

function DesktopSettings() {
  const ua = useUserAgent();
  const linux = ua.includes("Linux");
  const mac = ua.includes("Macintosh");
  const panel = useFloatingPanelSetting();
  const closeToTray = useCloseToTraySetting();
  const trayTime = useMenuBarTimeSetting();
  const trayAvailable = useTrayAvailable();

  return (
    <div className="grid gap-4">
      <SettingCard>
        <CheckboxRow checked={panel.enabled} onCheckedChange={panel.setEnabled} label="Floating panel">
          <div className="min-w-0 flex-1">
            <SettingText
              icon={<PanelTop />}
              title="Floating panel"
              summary="A small always-on-top window with what you're tracking."
              details="Switch or stop without opening the app. Stored on this device only."
            />
            {linux && (
              <p className="mt-1 text-sm text-muted-foreground">
                On Linux, restart Quenlo after changing this — staying above other windows needs a display backend that is chosen when the app starts.
              </p>
            )}
          </div>
        </CheckboxRow>
      </SettingCard>
      <SettingCard>
        <CheckboxRow
          checked={closeToTray.enabled && trayAvailable}
          onCheckedChange={closeToTray.setEnabled}
          label="Close to tray"
          disabled={!trayAvailable}
        >
          <div className="min-w-0 flex-1">
            <SettingText
              icon={<AppWindow />}
              title="Close to tray"
              titleClassName={trayAvailable ? undefined : "opacity-60"}
              summary="Closing the window keeps the app running in the system tray."
              details="Reopen it from the tray icon. Stored on this device only."
            />
            {!trayAvailable && (
              <p className="mt-1 text-sm text-muted-foreground" onClick={(e) => e.stopPropagation()}>
                <strong>No system tray detected.</strong> This setting is unavailable, and closing the window quits the app. GNOME needs the AppIndicator extension to show tray icons.
              </p>
            )}
          </div>
        </CheckboxRow>
      </SettingCard>
      {!linux && (
        <SettingCard>
          <CheckboxRow
            checked={trayTime.enabled}
            onCheckedChange={trayTime.setEnabled}
            label={mac ? "Time in the menu bar" : "Time on the tray icon"}
          >
            <SettingText
              icon={<Clock />}
              title={mac ? "Time in the menu bar" : "Time on the tray icon"}
              summary={mac ? "The running time next to the Quenlo icon in the menu bar." : "The running time when you point at the Quenlo icon in the tray."}
              details="Stored on this device only."
            />
          </CheckboxRow>
        </SettingCard>
      )}
      <StartWithOSCard />
    </div>
  );
}

function StartWithOSCard() {
  const [shown, setShown] = useState<boolean | null>(null);
  const busy = useRef(false);
  useEffect(() => {
    let live = true;
    shellAutostart
      .isEnabled()
      .then((on) => live && setShown(on === true))
      .catch(() => live && setShown(false));
    return () => {
      live = false;
    };
  }, []);
  if (shown === null) return null;

  const flip = async (next: boolean) => {
    if (busy.current) return;
    busy.current = true;
    try {
      await flipStartWithOS(next, shown, setShown);
    } finally {
      busy.current = false;
    }
  };
  return (
    <SettingCard>
      <CheckboxRow checked={shown} onCheckedChange={(v) => void flip(v)} label="Start with OS">
        <SettingText
          icon={<Power />}
          title="Start with OS"
          summary="Open Quenlo when you sign in to your computer."
          details="Registered with this device's operating system."
        />
      </CheckboxRow>
    </SettingCard>
  );
}
