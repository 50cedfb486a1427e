"use client";
// The site footer under the content pages: the brand, the two link columns, the store badges.
import Link from "next/link";
import { useEffect, useState } from "react";
import { settings } from "@/foundation/settings";
import { SiteLink } from "../kit/prose";
import { footerColumns } from "./footerLinks";
import { Logo } from "./Brand";
import { storeUrls } from "./stores";

const FIRST_YEAR = 2026;

/** "2026" on the first paint (the prerendered page), the current year once mounted. */
export function useFooterYear(): number {
  const [year, setYear] = useState(FIRST_YEAR);
  useEffect(() => {
    const now = new Date().getFullYear();
    if (now !== FIRST_YEAR) setYear(now);
  }, []);
  return year;
}

const badges = [
  { src: "/badges/google-play.png", alt: "Get it on Google Play", href: storeUrls.googlePlay, height: 53, margin: -8.6 },
  { src: "/badges/app-store.svg", alt: "Download on the App Store", href: storeUrls.appStore, height: 36, margin: 0 },
  { src: "/badges/microsoft-store.svg", alt: "Get it from Microsoft Store", href: storeUrls.microsoftStore, height: 36, margin: 0 },
];

export function LandingFooter() {
  const year = useFooterYear();
  return (
    <footer className="border-t border-black/10 bg-[var(--landing-bg)] text-[var(--landing-fg)] dark:border-white/10">
      <div className="mx-auto grid w-full max-w-6xl grid-cols-2 gap-10 px-4 py-12 lg:grid-cols-[1.6fr_1fr_1fr_1.4fr]">
        <div className="col-span-2 lg:col-span-1">
          <div className="flex items-center gap-2.5">
            <Logo alt={settings.siteName} size={32} />
            <span className="bg-gradient-to-r from-[#3a86ff] to-[#265df2] bg-clip-text font-display text-xl font-bold text-transparent">
              {settings.siteName}
            </span>
          </div>
          <p className="mt-3 text-sm text-[var(--landing-muted)]">Track your time. Understand your life.</p>
        </div>
        {footerColumns.map((column) => (
          <nav key={column.heading} aria-label={column.heading}>
            <h2 className="text-xs font-semibold uppercase tracking-wider text-[var(--landing-muted)]">{column.heading}</h2>
            <ul className="mt-3 space-y-2 text-sm">
              {column.links.map((link) => (
                <li key={link.href}>
                  <SiteLink href={link.href} className="hover:text-[#3a86ff]">
                    {link.label}
                  </SiteLink>
                </li>
              ))}
            </ul>
          </nav>
        ))}
        <div className="col-span-2 lg:col-span-1">
          <h2 className="text-xs font-semibold uppercase tracking-wider text-[var(--landing-muted)]">Get the app</h2>
          <div className="mt-3 flex flex-wrap items-center gap-3">
            {badges.map((badge) => (
              <SiteLink key={badge.src} href={badge.href}>
                <img src={badge.src} alt={badge.alt} style={{ height: badge.height, margin: badge.margin, width: "auto" }} />
              </SiteLink>
            ))}
          </div>
          <Link href="/signup" className="mt-4 inline-block text-sm font-medium text-[#265df2] hover:underline dark:text-[#99c1ff]">
            Or start in your browser
          </Link>
        </div>
      </div>
      <div className="border-t border-black/10 py-5 text-center text-xs text-[var(--landing-muted)] dark:border-white/10">
        © <span data-slot="footer-year">{year}</span> {settings.siteName}
      </div>
    </footer>
  );
}
