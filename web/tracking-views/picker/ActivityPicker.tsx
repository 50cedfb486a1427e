"use client";
// The one list from which an activity is chosen anywhere in the program: search, three views
// ("Recent" with the likely next activities on top, "Tree", "A-Z"), keyboard and pointer.
import { Check, Search } from "lucide-react";
import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { cn } from "@/foundation/cn";
import { Spinner } from "@/foundation/ui/bits";
import { useIsMobile } from "@/foundation/ui/hooks";
import { ActivityIcon } from "../icons/ActivityIcon";
import {
  buildPickerItems,
  firstSelectable,
  pickerViews,
  stepSelectable,
  type PickerActivity,
  type PickerView,
} from "./pickerItems";
import { useSuggestionLists } from "./useSuggestionLists";

export interface ActivityPickerProps<A extends PickerActivity = PickerActivity> {
  activities: ReadonlyArray<A>;
  value?: number | null;
  onChange: (id: number | null) => void;
  onRequestClose?: () => void;
  excludeId?: number | null;
  excludeIds?: ReadonlyArray<number>;
  trackableOnly?: boolean;
  contextActivityId?: number | null;
  showIcons?: boolean;
  showNoneOption?: boolean;
  showCheckmarks?: boolean;
  searchPlaceholder?: string;
  emptyText?: string;
  defaultView?: PickerView;
  lockView?: boolean;
  open?: boolean;
  isMobile?: boolean;
  iconFallbackColor?: string;
  /** Extra classes of the scrolling list (the selector limits its height). */
  listClassName?: string;
}

export function ActivityPicker<A extends PickerActivity>({
  activities,
  value = null,
  onChange,
  onRequestClose,
  excludeId,
  excludeIds,
  trackableOnly = false,
  contextActivityId = null,
  showIcons = false,
  showNoneOption = true,
  showCheckmarks = true,
  searchPlaceholder = "Search activities...",
  emptyText = "No activities found.",
  defaultView = "recent",
  lockView = false,
  open = true,
  isMobile,
  iconFallbackColor,
  listClassName,
}: ActivityPickerProps<A>) {
  const narrow = useIsMobile();
  const phone = isMobile ?? narrow;
  const [view, setView] = useState<PickerView>(defaultView);
  const [search, setSearch] = useState("");
  const { lists, loading: listsLoading } = useSuggestionLists(open, contextActivityId);
  const loading = view === "recent" && listsLoading;

  const items = useMemo(
    () =>
      loading
        ? []
        : buildPickerItems({
            activities,
            view,
            search,
            excludeId,
            excludeIds,
            trackableOnly,
            contextActivityId,
            lists,
            showNoneOption,
          }),
    [loading, activities, view, search, excludeId, excludeIds, trackableOnly, contextActivityId, lists, showNoneOption],
  );

  const [highlight, setHighlight] = useState(() => firstSelectable(items));
  // Back to the first row that can be chosen whenever the view, the search or the loading state changes.
  const resetKey = `${view}\u0000${search}\u0000${loading}`;
  const [seenKey, setSeenKey] = useState(resetKey);
  if (seenKey !== resetKey) {
    setSeenKey(resetKey);
    setHighlight(firstSelectable(items));
  }
  const shown = highlight >= 0 && highlight < items.length ? highlight : firstSelectable(items);

  const searchRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const listId = useId();

  useEffect(() => {
    if (open && !phone) searchRef.current?.focus();
  }, [open, phone]);

  useEffect(() => {
    if (shown < 0) return;
    const row = listRef.current?.querySelector<HTMLElement>(`[data-index="${shown}"]`);
    row?.scrollIntoView?.({ block: "nearest" });
  }, [shown]);

  const take = (index: number) => {
    const row = items[index];
    if (!row || !row.selectable) return;
    onChange(row.activity ? row.activity.id : null);
    onRequestClose?.();
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      setHighlight(stepSelectable(items, shown, event.key === "ArrowDown" ? 1 : -1));
    } else if (event.key === "Enter") {
      event.preventDefault();
      if (shown >= 0) take(shown);
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      onRequestClose?.();
    }
  };

  const iconSize = phone ? 22 : 16;
  const optionId = (index: number) => `${listId}-option-${index}`;

  return (
    <div className="flex min-h-0 flex-col" data-slot="activity-picker" onKeyDown={onKeyDown}>
      <div className="flex items-center gap-2 border-b border-border px-3">
        <Search aria-hidden className="size-4 shrink-0 text-muted-foreground" />
        <input
          ref={searchRef}
          role="combobox"
          aria-expanded="true"
          aria-controls={listId}
          aria-activedescendant={shown >= 0 ? optionId(shown) : undefined}
          aria-autocomplete="list"
          aria-label={searchPlaceholder}
          placeholder={searchPlaceholder}
          value={search}
          onChange={(event) => setSearch(event.target.value)}
          className={cn("h-10 w-full min-w-0 bg-transparent text-sm outline-none placeholder:text-muted-foreground", phone && "h-12 text-base")}
        />
      </div>
      {!lockView && (
        <div role="tablist" aria-label="Activity list view" className="flex gap-1 border-b border-border p-1">
          {pickerViews.map(({ view: v, label }) => (
            <button
              key={v}
              type="button"
              role="tab"
              aria-selected={view === v}
              onMouseDown={(event) => event.preventDefault()}
              onClick={() => setView(v)}
              className={cn(
                "flex-1 rounded-md px-2 py-1 text-xs font-medium text-muted-foreground transition-colors hover:bg-muted",
                view === v && "bg-muted text-foreground",
              )}
            >
              {label}
            </button>
          ))}
        </div>
      )}
      <div ref={listRef} id={listId} role="listbox" aria-label="Activities" className={cn("min-h-0 flex-1 overflow-y-auto p-1", listClassName)}>
        {loading ? (
          <div role="status" aria-label="Loading suggestions" className="flex justify-center py-6 text-muted-foreground">
            <Spinner />
          </div>
        ) : items.length === 0 ? (
          <div className="px-3 py-6 text-center text-sm text-muted-foreground">{emptyText}</div>
        ) : (
          items.map((row, index) => {
            const chosen = row.activity ? row.activity.id === value : value == null;
            return (
              <div key={row.key} role="presentation">
                {row.divider && <div role="separator" className="mx-2 my-1 h-px bg-border" />}
                {row.section && (
                  <div role="presentation" className="px-3 pt-1.5 pb-1 text-[11px] font-semibold tracking-wide text-muted-foreground uppercase">
                    {row.section}
                  </div>
                )}
                <div
                  id={optionId(index)}
                  role="option"
                  data-index={index}
                  aria-selected={index === shown}
                  aria-disabled={!row.selectable || undefined}
                  data-chosen={chosen || undefined}
                  onMouseDown={(event) => event.preventDefault()}
                  onMouseMove={() => row.selectable && index !== shown && setHighlight(index)}
                  onClick={() => take(index)}
                  className={cn(
                    "flex cursor-pointer items-center gap-2 rounded-md px-2 text-sm select-none",
                    phone ? "min-h-11 py-2 text-base" : "min-h-8 py-1",
                    index === shown && "bg-muted",
                    !row.selectable && "cursor-default opacity-50",
                  )}
                >
                  {showCheckmarks && <Check aria-hidden className={cn("size-4 shrink-0", chosen ? "opacity-100" : "opacity-0")} />}
                  {view === "tree" && row.depth > 0 && (
                    <span aria-hidden className="shrink-0 text-muted-foreground" style={{ paddingLeft: (row.depth - 1) * 12 }}>
                      └
                    </span>
                  )}
                  {showIcons && row.activity && (
                    <span aria-hidden className="flex shrink-0">
                      <ActivityIcon
                        icon={row.activity.icon}
                        iconColor={row.activity.icon_color}
                        size={iconSize}
                        fallbackColor={iconFallbackColor}
                      />
                    </span>
                  )}
                  <span className="truncate">{row.activity ? row.activity.name : "None"}</span>
                </div>
              </div>
            );
          })
        )}
      </div>
    </div>
  );
}
