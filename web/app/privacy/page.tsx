import type { Metadata } from "next";
import { PrivacyPage, titleOf } from "@/content/routePages";

export const metadata: Metadata = { title: titleOf("/privacy") };

export default function Page() {
  return <PrivacyPage />;
}
