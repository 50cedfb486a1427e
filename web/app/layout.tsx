import type { Metadata } from "next";
import type { ReactNode } from "react";
import { fontVariables } from "@/foundation/fonts";
import "./globals.css";

export const metadata: Metadata = {
  title: "Quenlo",
};

export default function RootLayout({ children }: { children: ReactNode }) {
  return (
    <html lang="en" className={fontVariables}>
      <body className="antialiased">{children}</body>
    </html>
  );
}
