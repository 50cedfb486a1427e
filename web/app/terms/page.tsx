import type { Metadata } from "next";
import { TermsPage, titleOf } from "@/content/routePages";

export const metadata: Metadata = { title: titleOf("/terms") };

export default function Page() {
  return <TermsPage />;
}
