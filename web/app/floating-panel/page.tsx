"use client";
import { FloatingPanelPage } from "@/floating-panel";

export default function FloatingPanelRoute() {
  return <FloatingPanelPage />;
}
