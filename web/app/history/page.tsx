"use client";
import dynamic from "next/dynamic";
import { HistoryLoading } from "@/history/HistoryLoading";

const HistoryPage = dynamic(() => import("@/history/HistoryPage").then((m) => m.HistoryPage), {
  ssr: false,
  loading: () => <HistoryLoading />,
});

export default function HistoryRoute() {
  return <HistoryPage />;
}
