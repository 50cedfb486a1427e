import type { Metadata } from "next";
import { ApiReferencePage, titleOf } from "@/content/routePages";

export const metadata: Metadata = { title: titleOf("/docs/api") };

export default function Page() {
  return <ApiReferencePage />;
}
