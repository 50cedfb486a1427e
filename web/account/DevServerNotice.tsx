"use client";
// Tells the person at the sign-in page that developer settings point the app elsewhere.
import { useApiBaseOverride, setApiBaseOverride } from "@/foundation/devMode";
import { setForceOffline, useIsForceOffline } from "@/foundation/connectivity";
import { Button } from "@/foundation/ui/button";

export function DevServerNotice() {
  const override = useApiBaseOverride();
  const forcedOffline = useIsForceOffline();
  if (!override && !forcedOffline) return null;
  return (
    <div role="status" className="rounded-lg border border-amber-300 bg-amber-50 p-4 text-sm text-amber-900 dark:border-amber-800 dark:bg-amber-950/50 dark:text-amber-200">
      <p className="font-medium">Developer settings are in force</p>
      {override && (
        <p className="mt-1">
          Server: <span className="font-mono">{override}</span>
        </p>
      )}
      {forcedOffline && <p className="mt-1">Forced offline</p>}
      <Button
        variant="outline"
        size="sm"
        className="mt-3"
        onClick={() => {
          setApiBaseOverride("");
          setForceOffline(false);
        }}
      >
        Use the default server
      </Button>
    </div>
  );
}
