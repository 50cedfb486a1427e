"use client";
// The tracking band and its spacer, loaded on first use and shown only to a signed-in user.
import dynamic from "next/dynamic";
import { useAuth } from "@/foundation/session/auth";

const Band = dynamic(() => import("@/tracking-views").then((m) => m.TrackingBand), { ssr: false });
const Spacer = dynamic(() => import("@/tracking-views").then((m) => m.TrackingBandSpacer), { ssr: false });

export function TrackingBandSpacer() {
  const { isAuthenticated } = useAuth();
  return isAuthenticated ? <Spacer /> : null;
}

export function TrackingBand() {
  const { isAuthenticated } = useAuth();
  return isAuthenticated ? <Band /> : null;
}
