"use client";
import { WatchesSettingsPage } from "@/catalog/settings";

export default function Page() {
  return <WatchesSettingsPage />;
}
