import type { Metadata } from "next";
import { TermsPage, titleOf } from "@/content/pages";

export const metadata: Metadata = { title: titleOf("/terms") };

export default function Page() {
  return <TermsPage />;
}
