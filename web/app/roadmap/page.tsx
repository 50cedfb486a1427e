import type { Metadata } from "next";
import { RoadmapPage, titleOf } from "@/content/routePages";

export const metadata: Metadata = { title: titleOf("/roadmap") };

export default function Page() {
  return <RoadmapPage />;
}
