import type { Metadata } from "next";
import { NotFoundPage, notFoundTitle } from "@/content/routePages";

export const metadata: Metadata = { title: notFoundTitle };

export default function NotFound() {
  return <NotFoundPage />;
}
