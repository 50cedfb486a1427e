import type { Metadata, Viewport } from "next";
import type { ReactNode } from "react";
import { fontVariables } from "@/foundation/fonts";
import { AppProviders } from "@/frame/AppProviders";
import { HEAD_SCRIPT } from "@/frame/headScript";
import "./globals.css";

export const metadata: Metadata = {
  title: "Quenlo: Personal Time Tracker for Your Whole Day",
  description:
    "Track work, sleep, exercise and downtime in one personal time tracker. Switch activities with one tap and see where your 24 hours go. Start tracking free.",
  manifest: "/manifest.json",
  icons: {
    icon: [
      { url: "/favicon.ico", sizes: "48x48" },
      { url: "/favicon.svg", type: "image/svg+xml" },
      { url: "/favicon-96x96.png", sizes: "96x96", type: "image/png" },
      { url: "/favicon-192x192.png", sizes: "192x192", type: "image/png" },
    ],
    apple: "/apple-touch-icon.png",
  },
};

export const viewport: Viewport = {
  width: "device-width",
  initialScale: 1,
  viewportFit: "cover",
};

export default function RootLayout({ children }: { children: ReactNode }) {
  return (
    // The head script sets the theme class before React hydrates, hence the warning switch.
    <html lang="en" className={fontVariables} suppressHydrationWarning>
      <head>
        <script dangerouslySetInnerHTML={{ __html: HEAD_SCRIPT }} />
      </head>
      <body className="antialiased">
        <AppProviders>{children}</AppProviders>
      </body>
    </html>
  );
}
