"use client";
// The note field of a tracked stretch. Typing "#" offers the user's tags (and to make a new one);
// taking one moves it from the text into the stretch's tags.
import { Plus } from "lucide-react";
import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState, type KeyboardEvent, type Ref } from "react";
import { cn } from "@/foundation/cn";
import type { Tag } from "@/foundation/api/records";
import { useDisplayedOnline } from "@/foundation/connectivity";
import { useTags } from "@/foundation/tags";
import { useMediaQuery } from "@/foundation/ui/hooks";
import { trackingLimits } from "@/tracking";
import { DEFAULT_TAG_COLOR, hashTagQuery, noteTagOptions, tallestContentHeight, withoutQuery } from "./noteTags";

export interface NoteBoxProps {
  value: string;
  onChange: (value: string) => void;
  tagValue?: ReadonlyArray<number>;
  onTagChange?: (ids: number[]) => void;
  tagsEnabled?: boolean;
  className?: string;
  wrapperClassName?: string;
  placeholder?: string;
  maxLength?: number;
  rows?: number;
  autoFocus?: boolean;
  autoGrow?: boolean;
  boxRef?: Ref<HTMLTextAreaElement>;
}

const COUNTER_FROM = 50;

type Option = { kind: "tag"; tag: Tag } | { kind: "create"; name: string };

function assignRef<T>(ref: Ref<T> | undefined, value: T | null) {
  if (typeof ref === "function") ref(value);
  else if (ref) (ref as { current: T | null }).current = value;
}

export function NoteBox({
  value,
  onChange,
  tagValue = [],
  onTagChange,
  tagsEnabled = false,
  className,
  wrapperClassName,
  placeholder,
  maxLength,
  rows = 3,
  autoFocus,
  autoGrow = false,
  boxRef,
}: NoteBoxProps) {
  const coarse = useMediaQuery("(pointer: coarse)");
  const completion = tagsEnabled && !coarse && onTagChange !== undefined;
  const { tags, create } = useTags(completion);
  const online = useDisplayedOnline();
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState("");
  const [active, setActive] = useState(0);
  const creating = useRef(false);
  const pasted = useRef(false);
  const area = useRef<HTMLTextAreaElement | null>(null);
  const caretAfter = useRef<number | null>(null);
  const latest = useRef({ tagValue, onChange, onTagChange });
  latest.current = { tagValue, onChange, onTagChange };
  const hintId = useId();

  const found = noteTagOptions(tags, tagValue, query, online);
  const options: Option[] = [
    ...found.tags.map((tag) => ({ kind: "tag" as const, tag })),
    ...(found.create !== null ? [{ kind: "create" as const, name: found.create }] : []),
  ];
  const highlighted = options.length > 0 ? Math.min(active, options.length - 1) : -1;

  const close = useCallback(() => setOpen(false), []);

  // Escape closes only the hint: caught before any dialog around the field sees it.
  useEffect(() => {
    if (!open) return;
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key !== "Escape" || event.target !== area.current) return;
      event.stopPropagation();
      event.preventDefault();
      setOpen(false);
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [open]);

  useLayoutEffect(() => {
    const el = area.current;
    if (el && caretAfter.current !== null) {
      el.setSelectionRange(caretAfter.current, caretAfter.current);
      caretAfter.current = null;
    }
  });

  useLayoutEffect(() => {
    const el = area.current;
    if (!autoGrow || !el) return;
    el.style.height = "auto";
    const height = tallestContentHeight([el]) ?? 0;
    el.style.height = `${height}px`;
    const max = parseFloat(getComputedStyle(el).maxHeight);
    el.style.overflowY = Number.isFinite(max) && height > max ? "auto" : "hidden";
  }, [value, autoGrow]);

  /** Moves a tag from the "#" query under the caret into the chosen tags. */
  const takeTag = (tag: Tag) => {
    const el = area.current;
    const { tagValue: chosen, onChange: change, onTagChange: changeTags } = latest.current;
    setOpen(false);
    if (!el || chosen.length >= trackingLimits.maxTags) return;
    const caret = el.selectionStart ?? el.value.length;
    const at = hashTagQuery(el.value, caret);
    if (at) {
      const next = withoutQuery(el.value, at, caret);
      caretAfter.current = next.caret;
      change(next.text);
    }
    if (!chosen.includes(tag.id)) changeTags?.([...chosen, tag.id]);
  };

  const takeOption = async (option: Option) => {
    if (option.kind === "tag") return takeTag(option.tag);
    if (creating.current) return;
    creating.current = true;
    try {
      takeTag(await create(option.name));
    } catch {
      setOpen(false);
    } finally {
      creating.current = false;
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (!open) return;
    if ((event.key === "ArrowDown" || event.key === "ArrowUp") && options.length > 0) {
      event.preventDefault();
      const step = event.key === "ArrowDown" ? 1 : -1;
      setActive((highlighted + step + options.length) % options.length);
    } else if ((event.key === "Enter" || event.key === "Tab") && highlighted >= 0) {
      event.preventDefault();
      void takeOption(options[highlighted]);
    }
  };

  const left = maxLength !== undefined ? maxLength - value.length : null;
  const shownPlaceholder = completion && placeholder ? `${placeholder} Type # to add a tag` : placeholder;

  return (
    <div className={cn("relative", wrapperClassName)} data-slot="note-box">
      <textarea
        ref={(el) => {
          area.current = el;
          assignRef(boxRef, el);
        }}
        value={value}
        rows={rows}
        maxLength={maxLength}
        autoFocus={autoFocus}
        placeholder={shownPlaceholder}
        aria-expanded={completion ? open : undefined}
        aria-controls={open ? hintId : undefined}
        aria-autocomplete={completion ? "list" : undefined}
        aria-activedescendant={open && highlighted >= 0 ? `${hintId}-${highlighted}` : undefined}
        onPaste={() => {
          pasted.current = true;
        }}
        onChange={(event) => {
          const text = event.target.value;
          onChange(text);
          if (!completion) return;
          if (pasted.current) {
            pasted.current = false;
            setOpen(false);
            return;
          }
          const at = hashTagQuery(text, event.target.selectionStart ?? text.length);
          setOpen(at !== null);
          setQuery(at?.query ?? "");
          setActive(0);
        }}
        onKeyDown={onKeyDown}
        onBlur={close}
        className={cn(
          "w-full resize-none rounded-md border border-border bg-input px-3 py-2 text-base shadow-xs outline-none placeholder:text-muted-foreground md:text-sm",
          "focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/50",
          autoGrow && "max-h-60",
          className,
        )}
      />
      {left !== null && left <= COUNTER_FROM && (
        <div aria-live="polite" className={cn("mt-1 text-right text-xs text-muted-foreground", left <= 0 && "font-semibold text-destructive")}>
          {`${Math.max(0, left)} left`}
        </div>
      )}
      {open && (
        <div
          id={hintId}
          role="listbox"
          aria-label="Tags"
          className="absolute top-full left-0 z-50 mt-1 max-h-56 w-full max-w-xs overflow-y-auto rounded-md border border-border bg-popover p-1 text-popover-foreground shadow-md"
        >
          {options.length === 0 ? (
            <div className="px-2 py-1.5 text-sm text-muted-foreground">{found.message}</div>
          ) : (
            options.map((option, index) => (
              <div
                key={option.kind === "tag" ? option.tag.id : "create"}
                id={`${hintId}-${index}`}
                role="option"
                aria-selected={index === highlighted}
                onMouseDown={(event) => event.preventDefault()}
                onMouseMove={() => index !== highlighted && setActive(index)}
                onClick={() => void takeOption(option)}
                className={cn("flex cursor-pointer items-center gap-2 rounded-sm px-2 py-1.5 text-sm", index === highlighted && "bg-muted")}
              >
                {option.kind === "tag" ? (
                  <>
                    <span aria-hidden className="size-2 shrink-0 rounded-full" style={{ backgroundColor: option.tag.color || DEFAULT_TAG_COLOR }} />
                    <span className="truncate">{option.tag.name}</span>
                  </>
                ) : (
                  <>
                    <Plus aria-hidden className="size-3.5 shrink-0" />
                    <span className="truncate">{`Create “${option.name}”`}</span>
                  </>
                )}
              </div>
            ))
          )}
        </div>
      )}
    </div>
  );
}
