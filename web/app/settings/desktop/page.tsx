"use client";
import { DesktopSettingsPage } from "@/catalog/settings";

export default function Page() {
  return <DesktopSettingsPage />;
}
