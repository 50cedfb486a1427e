"use client";
// The route "/history": the history view for a signed-in user, or the offline notice while the service
// cannot be used. A pull to refresh (phones only) reloads the shared data and starts the view afresh.
import { Suspense, useState } from "react";
import { OfflineNotice, useDisplayedOnline } from "@/foundation/connectivity";
import { SignedInGate } from "@/foundation/session/auth";
import { dataStore } from "@/foundation/store/dataStore";
import { PullToRefresh } from "@/foundation/ui/bits";
import { HistoryLoading } from "./HistoryLoading";
import { HistoryView } from "./view/HistoryView";

export function HistoryPage() {
  const online = useDisplayedOnline();
  const [generation, setGeneration] = useState(0);
  return (
    <SignedInGate>
      <PullToRefresh
        onRefresh={async () => {
          await dataStore.refreshAll();
          setGeneration((n) => n + 1);
        }}
      >
        {online ? (
          <Suspense fallback={<HistoryLoading />}>
            <HistoryView key={generation} />
          </Suspense>
        ) : (
          <OfflineNotice feature="History" />
        )}
      </PullToRefresh>
    </SignedInGate>
  );
}
