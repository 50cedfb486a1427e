"use client";
import { FloatingPanelPage } from "@/floating-panel/FloatingPanelPage";

export default function FloatingPanelRoute() {
  return <FloatingPanelPage />;
}
