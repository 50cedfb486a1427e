"use client";
// "/settings": on a wide window the first section opens at once; otherwise the list of sections.
import Link from "next/link";
import { useRouter } from "next/navigation";
import { ChevronRight } from "lucide-react";
import { useEffect, useState } from "react";
import { useDeveloperMode } from "@/foundation/devMode";
import { SignedInGate } from "@/foundation/session/auth";
import { PageHeader } from "@/foundation/ui/bits";
import { FIRST_SECTION_ROUTE, WIDE_SETTINGS_QUERY, shownSections } from "./sections";
import { ProfileLink, SETTINGS_DESCRIPTION, SETTINGS_TITLE } from "./SettingsLayout";

export function SettingsIndexPage() {
  const router = useRouter();
  const developerMode = useDeveloperMode();
  const [listed, setListed] = useState(false);

  useEffect(() => {
    if (window.matchMedia?.(WIDE_SETTINGS_QUERY).matches) router.replace(FIRST_SECTION_ROUTE);
    else setListed(true);
  }, [router]);

  if (!listed) return null;
  return (
    <SignedInGate>
      <div className="mx-auto w-full max-w-3xl px-4 pb-16 sm:px-6">
        <PageHeader title={SETTINGS_TITLE} description={SETTINGS_DESCRIPTION} actions={<ProfileLink />} />
        <ul className="divide-y divide-border overflow-hidden rounded-xl border border-border bg-card">
          {shownSections({ developerMode }).map(({ id, href, label, description, icon: Icon }) => (
            <li key={id}>
              <Link href={href} className="flex items-center gap-3 px-4 py-3 transition-colors hover:bg-muted/50">
                <Icon aria-hidden className="size-5 shrink-0 text-muted-foreground" />
                <span className="min-w-0 flex-1">
                  <span className="block font-medium">{label}</span>
                  <span className="block truncate text-sm text-muted-foreground">{description}</span>
                </span>
                <ChevronRight aria-hidden className="size-4 shrink-0 text-muted-foreground" />
              </Link>
            </li>
          ))}
        </ul>
      </div>
    </SignedInGate>
  );
}

/** A route that only sends the user on. */
export function RedirectPage({ to }: { to: string }) {
  const router = useRouter();
  useEffect(() => router.replace(to), [router, to]);
  return (
    <p role="status" className="py-8 text-center text-sm text-muted-foreground">
      Loading...
    </p>
  );
}

/** A section of phone builds only: this program goes back to the settings. */
export function PhoneOnlySection() {
  const router = useRouter();
  useEffect(() => router.replace("/settings"), [router]);
  return null;
}
