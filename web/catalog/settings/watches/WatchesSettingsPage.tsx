"use client";
// "/settings/watches": the companion watch apps; each row opens its store page or its page on the
// product's site in the default browser.
import { ChevronRight, Watch } from "lucide-react";
import { FaApple } from "react-icons/fa";
import { siteAddress } from "@/foundation/externalUrl";
import { settings } from "@/foundation/settings";
import { Badge } from "@/foundation/ui/badge";
import { SettingsLayout } from "../frame/SettingsLayout";
import { useOpenInBrowser } from "../frame/ExternalLink";
import { watchPlatforms, type WatchPlatform } from "@/content";

export const siteHost = () => new URL(settings.siteUrl).host;

export function watchAddress(platform: WatchPlatform): string {
  return platform.storeUrl ?? siteAddress(settings.siteUrl, platform.path);
}

export function WatchesSettingsPage() {
  const open = useOpenInBrowser();
  return (
    <SettingsLayout activeTab="watches">
      <ul aria-label="Smartwatches" className="divide-y divide-border overflow-hidden rounded-xl border border-border bg-card">
        {watchPlatforms.map((platform) => (
          <li key={platform.id}>
            <button
              type="button"
              onClick={() => open(watchAddress(platform))}
              className="flex w-full items-center gap-3 px-4 py-3 text-left transition-colors hover:bg-muted/50"
            >
              {platform.id === "apple-watch" ? (
                <FaApple aria-hidden className="size-5 shrink-0" />
              ) : (
                <Watch aria-hidden className="size-5 shrink-0" />
              )}
              <span className="min-w-0 flex-1">
                <span className="flex items-center gap-2 font-medium">
                  {platform.name}
                  {!platform.available && <Badge variant="secondary">Coming soon</Badge>}
                </span>
                <span className="block text-sm text-muted-foreground">{platform.howToGet}</span>
              </span>
              <ChevronRight aria-hidden className="size-4 shrink-0 text-muted-foreground" />
            </button>
          </li>
        ))}
      </ul>
      <p className="mt-4 text-sm text-muted-foreground">
        The watch signs in from your phone, or with a code on <strong>{siteHost()}/watch</strong>.
      </p>
    </SettingsLayout>
  );
}
