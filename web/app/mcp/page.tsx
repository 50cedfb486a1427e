import type { Metadata } from "next";
import { McpPage, titleOf } from "@/content/routePages";

export const metadata: Metadata = { title: titleOf("/mcp") };

export default function Page() {
  return <McpPage />;
}
