"use client";
import { RedirectPage } from "@/catalog/settings";

export default function Page() {
  return <RedirectPage to="/settings/categories" />;
}
