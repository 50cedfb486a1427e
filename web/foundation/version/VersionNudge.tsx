"use client";
// The dismissible nudge of an outdated version, and the screen that blocks an unsupported one.
import { usePathname } from "next/navigation";
import { useEffect, useState } from "react";
import { useUpgradeRequired, defaultUpgradeDetail } from "../api/limits";
import { useBackHold } from "../backstack/BackStackProvider";
import { openExternalUrl } from "../externalUrl";
import { overlaysAllowed } from "../overlays";
import { readLocal, removeLocal, writeLocal } from "../storage";
import { Button } from "../ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "../ui/dialog";
import { useAgreementsStanding } from "../agreements/agreements";
import { nudgeKey, storeLink, useUpdateBlocked, useVersionPolicy } from "./policy";
import { nudgeDue, parseNudgeRecord, shownNudgeRecord } from "./versions";

export function VersionNudge() {
  return overlaysAllowed(usePathname()) ? <NudgeWhenDue /> : null;
}

function NudgeWhenDue() {
  const { standing, policy, platform, currentVersion, checkedAt } = useVersionPolicy();
  const [showing, setShowing] = useState(false);
  const recommended = policy?.recommendedVersion ?? null;
  // Under the update block the nudge has nothing to add, and it waits for the agreements dialog: neither
  // should hold the focus away from the other.
  const updateBlocked = useUpdateBlocked();
  const agreementsStand = useAgreementsStanding();
  const blocked = updateBlocked || agreementsStand;

  useEffect(() => {
    if (standing === "current") {
      removeLocal(nudgeKey);
      setShowing(false);
      return;
    }
    if (standing !== "outdated" || showing || blocked || recommended === null) return;
    const record = parseNudgeRecord(readLocal(nudgeKey));
    const now = Date.now();
    if (!nudgeDue(record, recommended, now)) return;
    writeLocal(nudgeKey, JSON.stringify(shownNudgeRecord(record, recommended, now)));
    setShowing(true);
    // checkedAt: every check's result is a new chance for a nudge whose pause has passed.
  }, [standing, recommended, showing, blocked, checkedAt]);

  const link = storeLink(platform);
  // The dialog keeps its back-stack entry while open, and closes with Escape like "Later".
  return (
    <Dialog open={showing && !blocked} onOpenChange={setShowing}>
      <DialogContent showCloseButton={false} data-slot="version-nudge" className="z-[70]" onPointerDownOutside={(e) => e.preventDefault()}>
        <DialogHeader>
          <DialogTitle>This version is no longer supported</DialogTitle>
          <DialogDescription>
            You are running Quenlo {currentVersion}, which we no longer support. It may behave incorrectly, and problems
            that are already fixed in a newer version will still be there. Updating is recommended.
          </DialogDescription>
        </DialogHeader>
        <DialogFooter>
          <Button variant="outline" onClick={() => setShowing(false)}>
            Later
          </Button>
          {link && (
            <Button
              onClick={() => {
                void openExternalUrl(link);
                setShowing(false);
              }}
            >
              Update
            </Button>
          )}
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

export function UnsupportedVersionBlock() {
  return overlaysAllowed(usePathname()) ? <BlockWhenUnsupported /> : null;
}

function BlockWhenUnsupported() {
  const upgrade = useUpgradeRequired();
  const { platform, currentVersion } = useVersionPolicy();
  const shown = useUpdateBlocked();
  useBackHold(shown);
  if (!shown) return null;
  const link = storeLink(platform);
  return (
    <div
      role="alertdialog"
      aria-modal="true"
      aria-labelledby="qn-update-block-title"
      data-slot="update-block"
      className="fixed inset-0 z-[100] flex items-center justify-center bg-background p-6"
    >
      <div className="flex max-w-md flex-col items-center gap-4 text-center">
        <img src="/favicon.svg" alt="" width={56} height={56} className="size-14" />
        <h1 id="qn-update-block-title" className="text-2xl font-semibold">
          Time to update
        </h1>
        <p className="text-muted-foreground">{upgrade ?? defaultUpgradeDetail}</p>
        <p className="text-sm text-muted-foreground">
          You are running version {currentVersion}. Anything you have tracked on this device is safe and will be sent once
          you have updated.
        </p>
        {link && <Button onClick={() => void openExternalUrl(link)}>Update Quenlo</Button>}
      </div>
    </div>
  );
}
