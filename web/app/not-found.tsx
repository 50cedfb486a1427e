import type { Metadata } from "next";
import { NotFoundPage, notFoundTitle } from "@/content/pages";

export const metadata: Metadata = { title: notFoundTitle };

export default function NotFound() {
  return <NotFoundPage />;
}
