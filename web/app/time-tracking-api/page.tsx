import type { Metadata } from "next";
import { ApiOverviewPage, titleOf } from "@/content/routePages";

export const metadata: Metadata = { title: titleOf("/time-tracking-api") };

export default function Page() {
  return <ApiOverviewPage />;
}
