"use client";
// The view choice of the track page: tabs on wide screens, a round button with a menu below 1024 px.
import type { ReactNode } from "react";
import { LayoutGrid, ListTree, SortAsc, Tags } from "lucide-react";
import { cn } from "@/foundation/cn";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "@/foundation/ui/dropdownMenu";

export type ViewMode = "tiles" | "tree" | "areas" | "alphabetical";
export const viewModeValues: readonly ViewMode[] = ["tiles", "tree", "areas", "alphabetical"];

const viewModes: { value: ViewMode; label: string; glyph: ReactNode }[] = [
  { value: "tiles", label: "Tiles", glyph: <LayoutGrid aria-hidden className="size-4" /> },
  { value: "tree", label: "Tree", glyph: <ListTree aria-hidden className="size-4" /> },
  { value: "areas", label: "By Category", glyph: <Tags aria-hidden className="size-4" /> },
  { value: "alphabetical", label: "A-Z", glyph: <SortAsc aria-hidden className="size-4" /> },
];

/** The view shown for a stored one: "By Category" only while categories are in use. */
export const shownViewMode = (stored: ViewMode, useCategories: boolean): ViewMode =>
  stored === "areas" && !useCategories ? "tiles" : stored;

interface ViewModeProps {
  value: ViewMode;
  onChange(value: ViewMode): void;
  useCategories: boolean;
}

const offered = (useCategories: boolean) => viewModes.filter((m) => m.value !== "areas" || useCategories);

export function ViewModeTabs({ value, onChange, useCategories }: ViewModeProps) {
  return (
    <div role="tablist" aria-label="View mode" className="inline-flex rounded-full bg-muted p-1">
      {offered(useCategories).map((m) => (
        <button
          key={m.value}
          type="button"
          role="tab"
          aria-selected={value === m.value}
          onClick={() => onChange(m.value)}
          className={cn(
            "flex items-center gap-1.5 rounded-full px-3 py-1 text-sm transition-colors",
            value === m.value ? "bg-background font-medium shadow-sm" : "text-muted-foreground hover:text-foreground",
          )}
        >
          {m.glyph}
          {m.label}
        </button>
      ))}
    </div>
  );
}

export function ViewModeDropdown({ value, onChange, useCategories }: ViewModeProps) {
  const current = viewModes.find((m) => m.value === value) ?? viewModes[0];
  return (
    <DropdownMenu>
      <DropdownMenuTrigger
        title={`View: ${current.label}`}
        aria-label={`Change view (current: ${current.label})`}
        className="flex size-9 items-center justify-center rounded-full bg-muted"
      >
        {current.glyph}
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end">
        {offered(useCategories).map((m) => (
          <DropdownMenuItem key={m.value} onSelect={() => onChange(m.value)} aria-checked={m.value === value}>
            {m.glyph}
            {m.label}
          </DropdownMenuItem>
        ))}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
