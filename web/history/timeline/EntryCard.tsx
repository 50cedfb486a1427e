"use client";
// One entry's card on the timeline, in the layout its width allows: full, stacked, or a narrow spine.
import { memo, useState, type CSSProperties, type ReactNode } from "react";
import { StickyNote } from "lucide-react";
import type { Activity, EntryTag } from "@/foundation/api/records";
import { cn } from "@/foundation/cn";
import { formatTime, formatTimeWithSeconds } from "@/foundation/format";
import { Popover, PopoverContent, PopoverTrigger } from "@/foundation/ui/popover";
import { ActivityIcon } from "@/tracking-views";
import type { DisplayEntry } from "./display";
import { cardForm, spineText, type CardForm } from "./geometry";
import { lengthWithSeconds, lengthWithoutSeconds } from "./texts";

export interface EntryCardProps {
  entry: DisplayEntry;
  activity: Activity | undefined;
  height: number;
  /** The drawn width (a single entry always uses the full layout). */
  width: number;
  single: boolean;
  background: CSSProperties;
  /** Times with seconds (wide windows). */
  withSeconds: boolean;
  sharedTop: boolean;
  sharedBottom: boolean;
  /** The card's menu (entry actions). */
  menu?: ReactNode;
  className?: string;
  style?: CSSProperties;
}

const tagColour = (t: EntryTag) => t.color || "#3b82f6";

function TagChips({ tags }: { tags: EntryTag[] }) {
  if (tags.length === 0) return null;
  return (
    <span className="flex flex-wrap gap-1">
      {tags.map((t) => (
        <span
          key={t.tag_id}
          className="inline-flex max-w-48 items-center gap-1 truncate rounded-full border border-black/10 bg-background/60 px-2 text-[11px] leading-5"
        >
          <span aria-hidden className="size-1.5 shrink-0 rounded-full" style={{ background: tagColour(t) }} />
          <span className="truncate">{t.name}</span>
        </span>
      ))}
    </span>
  );
}

function Note({ note }: { note: string }) {
  return (
    <Popover>
      <PopoverTrigger asChild>
        <button type="button" className="min-w-0 truncate text-left text-xs italic text-foreground/70" title="Show the whole note">
          {note}
        </button>
      </PopoverTrigger>
      <PopoverContent className="whitespace-pre-wrap text-sm">{note}</PopoverContent>
    </Popover>
  );
}

function TimeRange({ e, withSeconds }: { e: DisplayEntry; withSeconds: boolean }) {
  const full = `${formatTimeWithSeconds(e.start)} - ${formatTimeWithSeconds(e.end)}`;
  if (withSeconds) return <span className="tabular-nums">{full}</span>;
  return (
    <Popover>
      <PopoverTrigger asChild>
        <button type="button" className="tabular-nums" title={full}>
          {formatTime(e.start)} - {formatTime(e.end)}
        </button>
      </PopoverTrigger>
      <PopoverContent className="w-auto text-sm tabular-nums">{full}</PopoverContent>
    </Popover>
  );
}

const RunningDot = () => (
  <span aria-label="Running" role="img" className="inline-block size-2 shrink-0 animate-pulse rounded-full bg-red-500" />
);

function nameOf(e: DisplayEntry, a: Activity | undefined) {
  return a?.name ?? e.entry.activity_name ?? "Activity";
}

function Icon({ e, a, size = 18 }: { e: DisplayEntry; a: Activity | undefined; size?: number }) {
  return <ActivityIcon icon={a ? a.icon : e.entry.activity_icon} iconColor={a ? a.icon_color : e.entry.activity_icon_color} size={size} />;
}

function SpineCard({ e, a, height, menu }: { e: DisplayEntry; a: Activity | undefined; height: number; menu?: ReactNode }) {
  const [open, setOpen] = useState(false);
  const mode = spineText(height);
  const note = e.entry.note?.trim();
  const tags = e.entry.tags ?? [];
  const vertical: CSSProperties = { writingMode: "vertical-rl" };
  return (
    <div className="flex h-full flex-col items-center gap-1 overflow-hidden py-1">
      {menu}
      <Popover open={open} onOpenChange={setOpen}>
        <PopoverTrigger asChild>
          <button type="button" aria-label={nameOf(e, a)} className="flex min-h-0 flex-1 flex-col items-center gap-1 overflow-hidden">
            {mode === "full" && (
              <span style={vertical} className="text-[11px] tabular-nums">
                {lengthWithoutSeconds(e.end - e.start)}
              </span>
            )}
            {e.running && <RunningDot />}
            {tags.map((t) => (
              <span key={t.tag_id} aria-hidden className="size-1.5 rounded-full" style={{ background: tagColour(t) }} />
            ))}
            {note && <StickyNote role="img" aria-label="Has a note" className="size-3" />}
            {mode === "full" && (
              <span style={vertical} className="text-[11px] tabular-nums text-foreground/70">
                {formatTime(e.start)} - {formatTime(e.end)}
              </span>
            )}
            {mode !== "bare" && (
              <span style={vertical} className="min-h-0 truncate text-xs font-medium">
                {nameOf(e, a)}
              </span>
            )}
            <Icon e={e} a={a} size={14} />
          </button>
        </PopoverTrigger>
        <PopoverContent className="flex flex-col gap-1 text-sm">
          <span className="flex items-center gap-2 font-medium">
            <Icon e={e} a={a} />
            {nameOf(e, a)}
          </span>
          <span className="tabular-nums">
            {formatTimeWithSeconds(e.start)} - {formatTimeWithSeconds(e.end)} · {lengthWithSeconds(e.end - e.start)}
          </span>
          {note && <span className="whitespace-pre-wrap italic">{note}</span>}
          <TagChips tags={tags} />
        </PopoverContent>
      </Popover>
    </div>
  );
}

function EntryCardView({
  entry: e,
  activity: a,
  height,
  width,
  single,
  background,
  withSeconds,
  sharedTop,
  sharedBottom,
  menu,
  className,
  style,
}: EntryCardProps) {
  const form: CardForm = single ? "full" : cardForm(width);
  const note = e.entry.note?.trim();
  const tags = e.entry.tags ?? [];
  const length = e.end - e.start;
  let body: ReactNode;
  if (form === "spine") body = <SpineCard e={e} a={a} height={height} menu={menu} />;
  else if (form === "stacked") {
    body = (
      <div className="flex h-full min-w-0 flex-col gap-1 p-2">
        <div className="flex min-w-0 items-center gap-2">
          <Icon e={e} a={a} />
          <span className="min-w-0 flex-1 truncate text-sm font-medium">{nameOf(e, a)}</span>
          {e.running && <RunningDot />}
          {menu}
        </div>
        <div className="flex min-w-0 flex-wrap items-center gap-x-2 text-xs text-foreground/70">
          <TimeRange e={e} withSeconds={withSeconds} />
          <span className="tabular-nums">{lengthWithoutSeconds(length)}</span>
        </div>
        {note && <Note note={note} />}
        <TagChips tags={tags} />
      </div>
    );
  } else {
    body = (
      <div className="flex h-full min-w-0 items-start gap-3 px-3 py-2">
        <span className="mt-0.5 flex size-8 shrink-0 items-center justify-center rounded-full bg-background/60">
          <Icon e={e} a={a} />
        </span>
        <div className="flex min-w-0 flex-1 flex-col gap-0.5">
          <div className="flex min-w-0 items-center gap-2">
            <span className="truncate font-medium">{nameOf(e, a)}</span>
            {e.running && <RunningDot />}
          </div>
          <div className="flex min-w-0 flex-wrap items-center gap-x-3 text-sm text-foreground/70">
            <TimeRange e={e} withSeconds={withSeconds} />
            <span data-slot="entry-duration" className="tabular-nums">
              {lengthWithSeconds(length)}
            </span>
          </div>
          {(note || tags.length > 0) && (
            <div className="flex min-w-0 flex-wrap items-center gap-2">
              {note && <Note note={note} />}
              <TagChips tags={tags} />
            </div>
          )}
        </div>
        {menu}
      </div>
    );
  }
  return (
    <div
      data-slot="entry-card"
      data-entry-id={e.id}
      data-card-form={form}
      data-running={e.running || undefined}
      aria-label={nameOf(e, a)}
      role="group"
      className={cn(
        "relative overflow-hidden border border-black/10 dark:border-white/10",
        sharedTop ? "rounded-t-none" : "rounded-t-xl",
        sharedBottom ? "rounded-b-none" : "rounded-b-xl",
        className,
      )}
      // a card's changes (its clock, a drag's new times) lay out and paint only inside it
      style={{ ...background, height, contain: "layout paint", ...style }}
    >
      {body}
    </div>
  );
}

export const EntryCard = memo(EntryCardView);
