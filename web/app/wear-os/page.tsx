import type { Metadata } from "next";
import { WatchPage, titleOf } from "@/content/routePages";

export const metadata: Metadata = { title: titleOf("/wear-os") };

export default function Page() {
  return <WatchPage id="wear-os" />;
}
