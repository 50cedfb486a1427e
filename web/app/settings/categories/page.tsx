"use client";
import { CategoriesSettingsPage } from "@/catalog/settings";

export default function Page() {
  return <CategoriesSettingsPage />;
}
