"use client";
// "/settings/help": support with its unread answers, the program on other platforms, and the About panel
// (the update box, and the version number that hides the developer unlock).
import Link from "next/link";
import { ChevronRight, Globe, LifeBuoy, Monitor, Smartphone } from "lucide-react";
import { useEffect, useState, type ReactNode } from "react";
import { apiClient } from "@/foundation/api/client";
import { siteAddress } from "@/foundation/externalUrl";
import { useAuth } from "@/foundation/session/auth";
import { settings } from "@/foundation/settings";
import { AboutPanel } from "@/foundation/version";
import { SettingsLayout } from "../frame/SettingsLayout";
import { useOpenInBrowser } from "../frame/ExternalLink";

export interface AppRow {
  title: string;
  subtitle: string;
  path: string;
  icon: ReactNode;
}

export const appRows = (siteHost: string): AppRow[] => [
  { title: "Web version", subtitle: siteHost, path: "", icon: <Globe /> },
  { title: "Get the Android app", subtitle: "Google Play", path: "/android", icon: <Smartphone /> },
  { title: "Get the iOS app", subtitle: "App Store", path: "/ios", icon: <Smartphone /> },
  { title: "Get the Windows app", subtitle: ".exe installer · Microsoft Store", path: "/windows", icon: <Monitor /> },
  { title: "Get the macOS app", subtitle: "Mac App Store", path: "/macos", icon: <Monitor /> },
  { title: "Get the Linux app", subtitle: ".deb · .rpm · AppImage", path: "/linux", icon: <Monitor /> },
];

export const unreadLabel = (count: number) => `${count} unread ${count === 1 ? "answer" : "answers"}`;

/** The unread support answers of the signed-in user, read when the page opens (0 when it fails). */
function useUnreadAnswers(): number {
  const { user } = useAuth();
  const [unread, setUnread] = useState(0);
  const userId = user?.id ?? null;
  useEffect(() => {
    if (userId === null) return;
    let live = true;
    apiClient
      .getSupportUnread()
      .then((answer) => live && setUnread(Number(answer?.unread) || 0))
      .catch(() => live && setUnread(0));
    return () => {
      live = false;
    };
  }, [userId]);
  return unread;
}

function HelpCard({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section aria-label={title} className="grid content-start gap-3">
      <h2 className="text-sm font-semibold uppercase tracking-wide text-muted-foreground">{title}</h2>
      {children}
    </section>
  );
}

export function HelpSettingsPage() {
  const unread = useUnreadAnswers();
  const open = useOpenInBrowser();
  const host = new URL(settings.siteUrl).host;
  return (
    <SettingsLayout activeTab="help">
      <div className="grid gap-8 md:grid-cols-2">
        <div className="grid content-start gap-8">
          <HelpCard title="Contact support">
            <Link href="/support" className="flex items-center gap-3 rounded-xl border border-border bg-card px-4 py-3 transition-colors hover:bg-muted/50">
              <LifeBuoy aria-hidden className="size-5 shrink-0 text-muted-foreground" />
              <span className="min-w-0 flex-1">
                <span className="block font-medium">Contact support</span>
                <span className="block text-sm text-muted-foreground">Ask a question, report a problem, read our answers</span>
              </span>
              {unread > 0 && (
                <span aria-label={unreadLabel(unread)} className="rounded-full bg-primary px-2 py-0.5 text-xs font-semibold text-primary-foreground">
                  {unread}
                </span>
              )}
              <ChevronRight aria-hidden className="size-4 shrink-0 text-muted-foreground" />
            </Link>
          </HelpCard>
          <HelpCard title="Get the app">
            <ul className="divide-y divide-border overflow-hidden rounded-xl border border-border bg-card">
              {appRows(host).map((row) => (
                <li key={row.title}>
                  <button
                    type="button"
                    onClick={() => open(siteAddress(settings.siteUrl, row.path))}
                    className="flex w-full items-center gap-3 px-4 py-3 text-left transition-colors hover:bg-muted/50 [&_svg]:size-5"
                  >
                    <span aria-hidden className="shrink-0 text-muted-foreground">
                      {row.icon}
                    </span>
                    <span className="min-w-0 flex-1">
                      <span className="block font-medium">{row.title}</span>
                      <span className="block text-sm text-muted-foreground">{row.subtitle}</span>
                    </span>
                    <ChevronRight aria-hidden className="size-4 shrink-0 text-muted-foreground" />
                  </button>
                </li>
              ))}
            </ul>
          </HelpCard>
        </div>
        <HelpCard title="About">
          <div className="rounded-xl border border-border bg-card px-4 py-4">
            <AboutPanel showHeading={false} />
          </div>
        </HelpCard>
      </div>
    </SettingsLayout>
  );
}
