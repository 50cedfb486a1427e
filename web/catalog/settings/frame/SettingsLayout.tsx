"use client";
// The frame of every settings page: the header (the section's own on narrow windows, "Settings" with a
// tab bar on wide ones) around the page content, behind the signed-in gate.
import Link from "next/link";
import { ChevronLeft } from "lucide-react";
import type { ReactNode } from "react";
import { Header } from "@/content";
import { cn } from "@/foundation/cn";
import { useDeveloperMode } from "@/foundation/devMode";
import { SignedInGate } from "@/foundation/session/auth";
import { dataStore } from "@/foundation/store/dataStore";
import { PageHeader, PullToRefresh } from "@/foundation/ui/bits";
import { SETTINGS_ROUTE, sectionById, shownSections, type SettingsSectionId } from "./sections";

export const SETTINGS_TITLE = "Settings";
export const SETTINGS_DESCRIPTION = "How the app behaves; your account is in Profile";

export function ProfileLink() {
  return (
    <Link href="/profile" className="text-sm font-medium text-primary hover:underline">
      Profile
    </Link>
  );
}

function SettingsTabs({ active }: { active: SettingsSectionId }) {
  const developerMode = useDeveloperMode();
  return (
    <nav aria-label="Settings sections" className="mb-6 flex gap-1 overflow-x-auto border-b border-border">
      {shownSections({ developerMode }).map((section) => (
        <Link
          key={section.id}
          href={section.href}
          aria-current={section.id === active ? "page" : undefined}
          className={cn(
            "-mb-px whitespace-nowrap border-b-2 px-3 py-2 text-sm transition-colors",
            section.id === active
              ? "border-primary font-medium text-primary"
              : "border-transparent text-muted-foreground hover:text-foreground",
          )}
        >
          {section.label}
        </Link>
      ))}
    </nav>
  );
}

export function SettingsLayout({ activeTab, children }: { activeTab: SettingsSectionId; children: ReactNode }) {
  const section = sectionById(activeTab);
  return (
    <SignedInGate>
      <div className="min-h-page bg-background">
        <Header />
        <PullToRefresh onRefresh={() => dataStore.refreshAll()}>
          <div className="mx-auto w-full max-w-5xl px-4 pb-16 sm:px-6">
            <div className="lg:hidden">
              <PageHeader
                title={section?.label ?? SETTINGS_TITLE}
                description={section?.description}
                actions={
                  <Link href={SETTINGS_ROUTE} className="inline-flex items-center gap-1 text-sm font-medium text-primary hover:underline">
                    <ChevronLeft aria-hidden className="size-4" />
                    Back
                  </Link>
                }
              />
            </div>
            <div className="hidden lg:block">
              <PageHeader title={SETTINGS_TITLE} description={SETTINGS_DESCRIPTION} actions={<ProfileLink />} />
              <SettingsTabs active={activeTab} />
            </div>
            <div className="overflow-x-auto md:overflow-visible">{children}</div>
          </div>
        </PullToRefresh>
      </div>
    </SignedInGate>
  );
}

/** What a section page shows while it waits for its data. */
export function SettingsLoading({ text = "Loading..." }: { text?: string }) {
  return (
    <p role="status" className="py-8 text-center text-sm text-muted-foreground">
      {text}
    </p>
  );
}
