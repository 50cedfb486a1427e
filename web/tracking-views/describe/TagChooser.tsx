"use client";
// The tags of a stretch as chips, and a find-or-create list to add or remove them.
import { Check, Plus, Tag as TagGlyph, X } from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { cn } from "@/foundation/cn";
import type { Tag } from "@/foundation/api/records";
import { useDisplayedOnline } from "@/foundation/connectivity";
import { useTags } from "@/foundation/tags";
import { Button } from "@/foundation/ui/button";
import { Popover, PopoverContent, PopoverTrigger } from "@/foundation/ui/popover";
import { ResponsivePopover, type ResponsiveForm } from "@/foundation/ui/responsivePopover";
import { trackingLimits } from "@/tracking";
import { canCreateTag, chooserTags, DEFAULT_TAG_COLOR, TAG_LIMIT_TEXT } from "./noteTags";

export interface TagChooserProps {
  value: ReadonlyArray<number>;
  onChange: (ids: number[]) => void;
  disabled?: boolean;
  label?: ReactNode;
  headingVariant?: "plain" | "field";
  className?: string;
  onOpenChange?: (open: boolean) => void;
  popoverOnly?: boolean;
}

function errorText(error: unknown): string {
  return error instanceof Error && error.message ? error.message : "Could not create that tag";
}

export function TagChooser({
  value,
  onChange,
  disabled = false,
  label,
  headingVariant = "plain",
  className,
  onOpenChange,
  popoverOnly = false,
}: TagChooserProps) {
  const { tags, ready, create, recheck } = useTags();
  const online = useDisplayedOnline();
  const [open, setOpenState] = useState(false);
  const setOpen = (next: boolean) => {
    setOpenState(next);
    onOpenChange?.(next);
  };
  const atLimit = value.length >= trackingLimits.maxTags;
  const known = new Map(tags.map((t) => [t.id, t]));
  const chips = value.map((id) => known.get(id)).filter((t): t is Tag => !!t);

  // A chosen tag the list does not know yet (made in another window, say): look again, quietly.
  const unknownChosen = ready && value.some((id) => !known.has(id));
  useEffect(() => {
    if (unknownChosen) recheck().catch(() => undefined);
  }, [unknownChosen, recheck]);

  const remove = (id: number) => onChange(value.filter((x) => x !== id));

  const heading =
    label !== undefined || atLimit ? (
      <div className="mb-1.5 flex items-center justify-between gap-2">
        {label !== undefined && (
          <span
            className={cn(
              "flex items-center gap-1.5 text-sm font-medium",
              headingVariant === "field" && "text-xs font-semibold tracking-wide text-muted-foreground uppercase",
            )}
          >
            {headingVariant === "plain" && <TagGlyph aria-hidden className="size-3.5" />}
            {label}
          </span>
        )}
        {atLimit && <span className="ml-auto text-xs text-muted-foreground">{TAG_LIMIT_TEXT}</span>}
      </div>
    ) : null;

  // A press on the button of an open popover first dismisses it as a press outside; the button
  // then must not open it again.
  const openAtPress = useRef(false);
  const opener = (
    <Button
      variant="outline"
      size={chips.length === 0 ? "sm" : "icon-sm"}
      disabled={disabled}
      aria-label={chips.length === 0 ? "Add tags" : "Add or remove tags"}
      onPointerDown={popoverOnly ? undefined : () => (openAtPress.current = open)}
      onClick={
        popoverOnly
          ? undefined
          : () => {
              const wasOpen = open || openAtPress.current;
              openAtPress.current = false;
              setOpen(!wasOpen);
            }
      }
    >
      <Plus aria-hidden />
      {chips.length === 0 && "Add tags"}
    </Button>
  );

  const list = (form: ResponsiveForm) => (
    <TagList
      tags={tags}
      value={value}
      onChange={onChange}
      online={online}
      form={form}
      create={create}
      onDone={() => setOpen(false)}
    />
  );

  return (
    <div className={className} data-slot="tag-chooser">
      {heading}
      <div className="flex flex-wrap items-center gap-1.5">
        {chips.map((tag) => (
          <span key={tag.id} className="inline-flex max-w-48 items-center gap-1.5 rounded-full border border-border px-2 py-0.5 text-xs">
            <span aria-hidden className="size-2 shrink-0 rounded-full" style={{ backgroundColor: tag.color || DEFAULT_TAG_COLOR }} />
            <span className="truncate" title={tag.name}>
              {tag.name}
            </span>
            {!disabled && (
              <button
                type="button"
                aria-label={`Remove ${tag.name}`}
                onClick={() => remove(tag.id)}
                className="-mr-1 rounded-full p-0.5 text-muted-foreground hover:bg-muted hover:text-foreground"
              >
                <X aria-hidden className="size-3" />
              </button>
            )}
          </span>
        ))}
        {popoverOnly ? (
          <Popover open={open} onOpenChange={setOpen}>
            <PopoverTrigger asChild>{opener}</PopoverTrigger>
            <PopoverContent align="start" className="w-64 p-2">
              {list("popover")}
            </PopoverContent>
          </Popover>
        ) : (
          <ResponsivePopover open={open} onOpenChange={setOpen} anchor={opener} title="Tags" contentClassName="w-64 p-2">
            {list}
          </ResponsivePopover>
        )}
      </div>
    </div>
  );
}

interface TagListProps {
  tags: Tag[];
  value: ReadonlyArray<number>;
  onChange: (ids: number[]) => void;
  online: boolean;
  form: ResponsiveForm;
  create: (name: string) => Promise<Tag>;
  onDone: () => void;
}

function TagList({ tags, value, onChange, online, form, create, onDone }: TagListProps) {
  const [search, setSearch] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const field = useRef<HTMLInputElement>(null);
  const latest = useRef(value);
  latest.current = value;
  const atLimit = value.length >= trackingLimits.maxTags;
  const shown = chooserTags(tags, search);
  const createName = canCreateTag(tags, value.length, search, online) ? search.trim() : null;

  useEffect(() => {
    field.current?.focus();
  }, []);

  const toggle = (id: number) => {
    if (value.includes(id)) onChange(value.filter((x) => x !== id));
    else if (!atLimit) onChange([...value, id]);
  };

  const make = async () => {
    if (createName === null || creating) return;
    setCreating(true);
    setError(null);
    try {
      const tag = await create(createName);
      const chosen = latest.current;
      if (!chosen.includes(tag.id) && chosen.length < trackingLimits.maxTags) onChange([...chosen, tag.id]);
      setSearch("");
      field.current?.focus();
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setCreating(false);
    }
  };

  const empty = !online
    ? "You can choose from the tags you already have while offline."
    : tags.length === 0
      ? "No tags yet. Type a word to make one."
      : "Nothing matches.";

  return (
    <div className="flex flex-col gap-2" data-slot="tag-list">
      <input
        ref={field}
        value={search}
        maxLength={trackingLimits.tagNameMaxLength}
        placeholder="Find or create a tag"
        aria-label="Find or create a tag"
        onChange={(event) => {
          setSearch(event.target.value);
          setError(null);
        }}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            void make();
          }
        }}
        className="h-8 w-full rounded-md border border-border bg-input px-2 text-sm outline-none focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/50"
      />
      {form === "panel" && atLimit && <div className="text-xs text-muted-foreground">{TAG_LIMIT_TEXT}</div>}
      <div className="flex max-h-60 flex-col overflow-y-auto" role="group" aria-label="Your tags">
        {shown.length === 0 && createName === null ? (
          <div className="px-2 py-2 text-sm text-muted-foreground">{empty}</div>
        ) : (
          shown.map((tag) => {
            const chosen = value.includes(tag.id);
            return (
              <button
                key={tag.id}
                type="button"
                aria-pressed={chosen}
                disabled={!chosen && atLimit}
                onClick={() => toggle(tag.id)}
                className="flex items-center gap-2 rounded-sm px-2 py-1.5 text-left text-sm hover:bg-muted disabled:pointer-events-none disabled:opacity-50"
              >
                <span aria-hidden className="size-2 shrink-0 rounded-full" style={{ backgroundColor: tag.color || DEFAULT_TAG_COLOR }} />
                <span className="flex-1 truncate">{tag.name}</span>
                {chosen && <Check aria-hidden className="size-4 shrink-0" />}
              </button>
            );
          })
        )}
        {createName !== null && (
          <button
            type="button"
            disabled={creating}
            onClick={() => void make()}
            className="flex items-center gap-2 rounded-sm px-2 py-1.5 text-left text-sm hover:bg-muted disabled:opacity-50"
          >
            <Plus aria-hidden className="size-3.5 shrink-0" />
            <span className="truncate">{`Create “${createName}”`}</span>
          </button>
        )}
      </div>
      {error && (
        <div role="alert" className="text-xs text-destructive">
          {error}
        </div>
      )}
      {form === "panel" && (
        <Button className="mt-2" onClick={onDone}>
          Done
        </Button>
      )}
    </div>
  );
}
