"use client";
// The options of one activity (a small menu on its tile) and the two-step delete dialog.
import { useEffect, useRef, useState, type PointerEvent } from "react";
import { useRouter } from "next/navigation";
import { BarChart3, MoreVertical, Trash2 } from "lucide-react";
import type { Activity } from "@/foundation/api/records";
import { cn } from "@/foundation/cn";
import { useDisplayedOnline } from "@/foundation/connectivity";
import { durationText } from "@/foundation/format";
import { descendantCount } from "@/foundation/tree";
import { Button } from "@/foundation/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/foundation/ui/dialog";
import { useLongPress } from "@/foundation/ui/hooks";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuSeparator, DropdownMenuTrigger } from "@/foundation/ui/dropdownMenu";

export interface ActivityOptionsCallbacks {
  onAddEntry?(activity: Activity): void;
  onEdit?(activity: Activity): void;
  onAddChild?(activity: Activity): void;
  onDuplicate?(activity: Activity): void;
  onDelete?(activity: Activity): void;
}

const OFFLINE = "Not available offline";
const stopDrag = (event: { stopPropagation(): void }) => event.stopPropagation();

export function statisticsHref(activity: Activity, from: string): string {
  const query = new URLSearchParams({ type: "activity", id: String(activity.id), name: activity.name });
  if (activity.icon) query.set("icon", activity.icon);
  if (activity.icon_color) query.set("iconColor", activity.icon_color);
  query.set("from", from);
  return `/statistics/details?${query.toString()}`;
}

export function ActivityOptionsMenu({
  activity,
  className,
  openRequest = 0,
  ...callbacks
}: ActivityOptionsCallbacks & { activity: Activity; className?: string; openRequest?: number }) {
  const router = useRouter();
  const online = useDisplayedOnline();
  const [open, setOpen] = useState(false);
  // A new request (a touch held on the tile and lifted in place) opens the menu.
  useEffect(() => {
    if (openRequest > 0) setOpen(true);
  }, [openRequest]);
  // On touch the menu opens on a long press; a short tap counts as a tap on the tile beneath.
  const trigger = useRef<HTMLButtonElement | null>(null);
  const touchPress = useLongPress(
    () => setOpen(true),
    () => trigger.current?.closest<HTMLElement>("[data-activity-id]")?.click(),
  );
  const onPointerDown = (event: PointerEvent<HTMLButtonElement>) => {
    if (event.pointerType === "mouse") return;
    event.preventDefault();
    touchPress.onPointerDown(event);
  };
  const item = (label: string, run: ((a: Activity) => void) | undefined, shown = true) =>
    run && shown ? (
      <DropdownMenuItem key={label} disabled={!online} title={online ? undefined : OFFLINE} onSelect={() => run(activity)}>
        {label}
      </DropdownMenuItem>
    ) : null;
  return (
    <DropdownMenu open={open} onOpenChange={setOpen}>
      <DropdownMenuTrigger
        ref={trigger}
        aria-label="Activity options"
        data-tile-options
        onPointerDown={onPointerDown}
        onPointerMove={touchPress.onPointerMove}
        onPointerUp={touchPress.onPointerUp}
        onPointerCancel={touchPress.onPointerCancel}
        onMouseDown={stopDrag}
        onTouchStart={stopDrag}
        onClick={stopDrag}
        className={cn(
          "absolute right-1 top-1 flex size-6 items-center justify-center rounded-full bg-background/80 opacity-0 transition-opacity focus-visible:opacity-100 group-hover:opacity-100",
          open && "opacity-100",
          className,
        )}
      >
        <MoreVertical aria-hidden className="size-3.5" />
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end" onClick={stopDrag}>
        {item("Add entry", callbacks.onAddEntry, activity.trackable !== false)}
        {item("Edit", callbacks.onEdit)}
        {item("Add child", callbacks.onAddChild)}
        {item("Duplicate", callbacks.onDuplicate)}
        <DropdownMenuItem onSelect={() => router.push(statisticsHref(activity, window.location.pathname + window.location.search))}>
          <BarChart3 aria-hidden />
          Statistics
        </DropdownMenuItem>
        {callbacks.onDelete && (
          <>
            <DropdownMenuSeparator />
            <DropdownMenuItem variant="destructive" disabled={!online} title={online ? undefined : OFFLINE} onSelect={() => callbacks.onDelete!(activity)}>
              <Trash2 aria-hidden />
              Delete
            </DropdownMenuItem>
          </>
        )}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

type DeleteMode = "check" | "soft" | "hard";

const plural = (n: number, one: string, many: string) => (n === 1 ? one : many);

/** The texts of the delete flow for a subtree of n activities. */
export function deleteTexts(name: string, n: number, entries = 0, trackedSeconds = 0) {
  const m = n - 1;
  const word = plural(n, "activity", "activities");
  const pronoun = plural(n, "it", "them");
  const confirm = `This will permanently delete ${name}${m > 0 ? ` and the ${m} ${plural(m, "activity", "activities")} nested under it` : ""}. This cannot be undone.`;
  const time = trackedSeconds > 0 ? ` (${durationText(trackedSeconds)})` : "";
  const head = m > 0 ? `Deleting ${name} also deletes ${m} nested ${plural(m, "activity", "activities")}, with ` : `${name} has `;
  const choice = `${head}${entries} time ${plural(entries, "entry", "entries")}${time}${m > 0 ? " between them." : "."} Choose how to remove ${pronoun}.`;
  return {
    confirm,
    choice,
    softLabel: `Remove ${word} only`,
    hardLabel: `Remove ${word} & time`,
    softHint: ` — hides ${pronoun} and stops tracking, but keeps the tracked time in your history and statistics.`,
    hardHint: ` — permanently deletes ${pronoun} and every one of those time entries. This cannot be undone.`,
  };
}

export function ActivityDeleteDialog({
  activity,
  activities,
  onClose,
  deleteActivity,
  onDeleted,
}: {
  activity: Activity | null;
  activities: readonly Activity[];
  onClose(): void;
  deleteActivity(id: number, mode: DeleteMode): Promise<void>;
  onDeleted(): void;
}) {
  const [step, setStep] = useState<{ entries: number; seconds: number } | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const reset = () => {
    setStep(null);
    setFailure(null);
    setBusy(false);
  };
  if (!activity) return null;
  const texts = deleteTexts(activity.name, descendantCount(activities, activity.id), step?.entries ?? 0, step?.seconds ?? 0);

  const run = async (mode: DeleteMode) => {
    setBusy(true);
    setFailure(null);
    try {
      await deleteActivity(activity.id, mode);
      reset();
      onDeleted();
      onClose();
    } catch (error) {
      setBusy(false);
      const fields = (error as { fieldErrors?: Record<string, unknown> } | null)?.fieldErrors;
      if (mode === "check" && typeof fields?.time_entry_count === "number") {
        setStep({ entries: fields.time_entry_count, seconds: typeof fields.tracked_seconds === "number" ? fields.tracked_seconds : 0 });
        return;
      }
      setFailure(mode === "soft" ? "Could not remove activity. Please try again." : "Could not delete activity. Please try again.");
    }
  };
  const close = (open: boolean) => {
    if (open || busy) return;
    reset();
    onClose();
  };

  return (
    <Dialog open onOpenChange={close}>
      <DialogContent showCloseButton={!busy}>
        <DialogHeader>
          <DialogTitle>Delete activity?</DialogTitle>
          <DialogDescription>{failure ?? (step ? texts.choice : texts.confirm)}</DialogDescription>
        </DialogHeader>
        {step && !failure && (
          <ul className="list-disc space-y-1 pl-5 text-sm text-muted-foreground">
            <li>
              <strong>{texts.softLabel}</strong>
              {texts.softHint}
            </li>
            <li>
              <strong>{texts.hardLabel}</strong>
              {texts.hardHint}
            </li>
          </ul>
        )}
        <DialogFooter>
          <Button variant="outline" disabled={busy} onClick={() => close(false)}>
            Cancel
          </Button>
          {step ? (
            <>
              <Button variant="secondary" disabled={busy} onClick={() => run("soft")}>
                {texts.softLabel}
              </Button>
              <Button variant="destructive" disabled={busy} onClick={() => run("hard")}>
                {texts.hardLabel}
              </Button>
            </>
          ) : (
            <Button variant="destructive" disabled={busy} onClick={() => run("check")}>
              Delete
            </Button>
          )}
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
