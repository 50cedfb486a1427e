"use client";
import { SettingsIndexPage } from "@/catalog/settings";

export default function Page() {
  return <SettingsIndexPage />;
}
