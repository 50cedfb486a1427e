"use client";
import { PomodoroSettingsPage } from "@/catalog/settings";

export default function Page() {
  return <PomodoroSettingsPage />;
}
