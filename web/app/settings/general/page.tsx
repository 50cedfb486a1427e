"use client";
import { GeneralSettingsPage } from "@/catalog/settings";

export default function Page() {
  return <GeneralSettingsPage />;
}
