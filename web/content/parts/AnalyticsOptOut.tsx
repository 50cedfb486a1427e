"use client";
// The privacy page's switch for counting this browser. Hidden until the analytics client is ready
// (so hidden for good in a build without analytics).
import { useEffect, useState } from "react";
import { analyticsReady, hasOptedOut, setOptedOut, type AnalyticsClient } from "@/foundation/analytics";

export function AnalyticsOptOut() {
  const [client, setClient] = useState<AnalyticsClient | null>(null);
  const [optedOut, setOptedOutState] = useState<boolean | null>(null);

  useEffect(() => {
    let live = true;
    analyticsReady
      .then((ready) => {
        if (!live) return;
        setClient(ready);
        setOptedOutState(hasOptedOut(ready));
      })
      .catch(() => {});
    return () => {
      live = false;
    };
  }, []);

  if (!client || optedOut === null) return null;

  const flip = () => {
    try {
      setOptedOut(client, !optedOut);
      setOptedOutState(!optedOut);
    } catch {
      // the client failed: the box keeps what it showed
    }
  };

  return (
    <div className="mt-4 rounded-xl border border-black/15 p-4 dark:border-white/15" data-slot="analytics-opt-out">
      <p>
        {optedOut
          ? "This browser is not being counted. Nothing about your use of the Service is being recorded here."
          : "This browser is being counted, in the way described above."}
      </p>
      <button
        type="button"
        onClick={flip}
        className="mt-3 rounded-lg border border-black/20 px-3 py-1.5 text-sm font-medium hover:bg-black/5 dark:border-white/20 dark:hover:bg-white/10"
      >
        {optedOut ? "Start counting this browser again" : "Stop counting this browser"}
      </button>
      <p className="mt-2 text-xs text-[var(--landing-muted)]">This applies to this browser only, and is remembered on this device.</p>
    </div>
  );
}
