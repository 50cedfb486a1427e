"use client";
import { PhoneOnlySection } from "@/catalog/settings";

export default function Page() {
  return <PhoneOnlySection />;
}
