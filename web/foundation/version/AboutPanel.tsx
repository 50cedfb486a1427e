"use client";
// What the program is, its version (seven quick clicks on it open the developer prompt), whether an update
// is out, and a link to the product's web site.
import { DeveloperUnlock } from "../devUnlock";
import { openExternalUrl } from "../externalUrl";
import { settings } from "../settings";
import { Spinner } from "../ui/bits";
import { Button } from "../ui/button";
import { useUpdateCheck } from "./updateCheck";

const siteLabel = settings.siteUrl.replace(/^https?:\/\//, "").replace(/\/$/, "");

export function AboutLogo() {
  return <img src="/favicon.svg" alt="" width={32} height={32} className="size-8" />;
}

export function AboutPanel({ showHeading = true }: { showHeading?: boolean }) {
  const { checking, updateAvailable, latestVersion, downloadUrl, currentVersion, checkForUpdates } = useUpdateCheck();
  return (
    <div data-slot="about-panel" className="flex flex-col gap-3 text-sm">
      {showHeading && (
        <div className="flex items-center gap-3">
          <AboutLogo />
          <span className="text-lg font-semibold">Quenlo</span>
        </div>
      )}
      <p className="text-muted-foreground">Personal time tracking app for managing your daily activities across categories.</p>
      <p>
        <DeveloperUnlock className="cursor-default select-none">Version {currentVersion}</DeveloperUnlock>
      </p>
      <div data-slot="update-box" role="status" className="rounded-lg border border-border p-3">
        {checking ? (
          <span className="flex items-center gap-2 text-muted-foreground">
            <Spinner /> Checking for updates...
          </span>
        ) : updateAvailable && latestVersion && downloadUrl ? (
          <div className="flex flex-wrap items-center justify-between gap-2">
            <span>Version {latestVersion} is available</span>
            <Button size="sm" onClick={() => void openExternalUrl(downloadUrl)}>
              Download Update
            </Button>
          </div>
        ) : (
          <div className="flex flex-wrap items-center justify-between gap-2">
            <span>You&apos;re up to date</span>
            <Button variant="link" size="sm" className="h-auto p-0" onClick={() => void checkForUpdates()}>
              Check again
            </Button>
          </div>
        )}
      </div>
      <Button variant="link" className="h-auto justify-start p-0" onClick={() => void openExternalUrl(settings.siteUrl)}>
        {siteLabel}
      </Button>
    </div>
  );
}
