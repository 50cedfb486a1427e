"use client";
import { DeveloperSettingsPage } from "@/catalog/settings";

export default function Page() {
  return <DeveloperSettingsPage />;
}
