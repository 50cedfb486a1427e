"use client";
// The activities section's page comes with the activity management; until then its frame stands here so
// that "/settings" on a wide window has somewhere to land.
import { SettingsLayout } from "@/catalog/settings";

export default function Page() {
  return <SettingsLayout activeTab="activities">{null}</SettingsLayout>;
}
