"use client";
import { TrackPage } from "@/tracking-views/track/TrackPage";

export default function TrackRoute() {
  return <TrackPage />;
}
