"use client";
// Offers to bring the profile's time zone in line with the device's when they differ.
import { useEffect, useState } from "react";
import { usePathname } from "next/navigation";
import { useAuth } from "@/foundation/session/auth";
import { apiClient } from "@/foundation/api/client";
import { deviceTimeZone } from "@/foundation/format";
import { readSession, writeSession } from "@/foundation/storage";
import { Button } from "@/foundation/ui/button";
import { Spinner } from "@/foundation/ui/bits";
import { sameZone, zoneLabel } from "./timezone";

export const TIMEZONE_DISMISSED_KEY = "timezone_mismatch_dismissed";

export function TimezoneMismatchBanner() {
  const { user, isAuthenticated, updateUser } = useAuth();
  const path = usePathname() ?? "";
  const [deviceZone, setDeviceZone] = useState<string | null>(null);
  const [dismissed, setDismissed] = useState<string | null>(null);
  const [updating, setUpdating] = useState(false);
  const [failure, setFailure] = useState("");

  useEffect(() => {
    setDeviceZone(deviceTimeZone());
    setDismissed(readSession(TIMEZONE_DISMISSED_KEY));
  }, []);

  const profileZone = user?.timezone;
  if (!isAuthenticated || !user || !profileZone || !deviceZone) return null;
  if (path.startsWith("/floating-panel")) return null;
  if (dismissed === deviceZone || sameZone(deviceZone, profileZone)) return null;

  const keep = () => {
    writeSession(TIMEZONE_DISMISSED_KEY, deviceZone);
    setDismissed(deviceZone);
  };
  const update = async () => {
    setUpdating(true);
    setFailure("");
    try {
      updateUser(await apiClient.updateProfile({ timezone: deviceZone }));
    } catch (error) {
      setFailure((error instanceof Error && error.message) || "Failed to update timezone");
    } finally {
      setUpdating(false);
    }
  };

  return (
    <div role="status" data-slot="timezone-banner" className="border-b border-amber-300 bg-amber-50 px-4 py-3 text-sm text-amber-900 dark:border-amber-800 dark:bg-amber-950/50 dark:text-amber-200">
      <div className="mx-auto flex max-w-5xl flex-wrap items-center gap-3">
        <p className="flex-1">
          <span className="font-medium">Timezone mismatch detected.</span> Your <strong>device</strong> is set to{" "}
          {zoneLabel(deviceZone)}, but your profile uses {zoneLabel(profileZone)}.
        </p>
        <div className="flex items-center gap-2">
          <Button variant="outline" size="sm" onClick={keep} disabled={updating}>
            Keep current
          </Button>
          <Button size="sm" onClick={update} disabled={updating}>
            {updating ? (
              <>
                <Spinner /> Updating...
              </>
            ) : (
              "Update timezone"
            )}
          </Button>
          {failure && <span className="text-red-600">{failure}</span>}
        </div>
      </div>
    </div>
  );
}
