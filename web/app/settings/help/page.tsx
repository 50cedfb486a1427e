"use client";
import { HelpSettingsPage } from "@/catalog/settings";

export default function Page() {
  return <HelpSettingsPage />;
}
