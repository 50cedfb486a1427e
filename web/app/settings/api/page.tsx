"use client";
import { ApiSettingsPage } from "@/catalog/settings";

export default function Page() {
  return <ApiSettingsPage />;
}
