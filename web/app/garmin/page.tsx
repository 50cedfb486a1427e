import type { Metadata } from "next";
import { WatchPage, titleOf } from "@/content/routePages";

export const metadata: Metadata = { title: titleOf("/garmin") };

export default function Page() {
  return <WatchPage id="garmin" />;
}
