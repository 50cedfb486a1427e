"use client";
// The track route exists so that sign-in and "/" have their landing place; the track page itself
// (tiles, list, tracking band) is built with the tracking views.
import { SignedInGate } from "@/foundation/session/auth";
import { PageHeader } from "@/foundation/ui/bits";

export default function TrackRoute() {
  return (
    <SignedInGate>
      <main className="px-6">
        <PageHeader title="Track" />
      </main>
    </SignedInGate>
  );
}
