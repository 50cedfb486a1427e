"use client";
import { TagsSettingsPage } from "@/catalog/settings";

export default function Page() {
  return <TagsSettingsPage />;
}
