"use client";
// The period choice of the track page (and of the history's period selector): tabs on wide
// screens, a round button with a menu below 1024 px.
import type { ReactNode } from "react";
import { Calendar, CalendarDays, CalendarRange, Sun } from "lucide-react";
import { cn } from "@/foundation/cn";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "@/foundation/ui/dropdownMenu";

export type TimePeriod = "day" | "week" | "month" | "year";

export interface PeriodChoice<T extends string = TimePeriod> {
  value: T;
  label: string;
  glyph: ReactNode;
}

export const timePeriods: PeriodChoice[] = [
  { value: "day", label: "Day", glyph: <Sun aria-hidden className="size-4" /> },
  { value: "week", label: "Week", glyph: <CalendarDays aria-hidden className="size-4" /> },
  { value: "month", label: "Month", glyph: <Calendar aria-hidden className="size-4" /> },
  { value: "year", label: "Year", glyph: <CalendarRange aria-hidden className="size-4" /> },
];

export interface TimePeriodTabsProps<T extends string = TimePeriod> {
  timePeriod: T;
  onTimePeriodChange(value: T): void;
  periods?: PeriodChoice<T>[];
  fullWidth?: boolean;
  className?: string;
  unavailable?: readonly T[];
  unavailableReason?: string;
}

/** The value shown as selected: the chosen one, or the first available when it cannot be chosen now. */
export function shownPeriod<T extends string>(chosen: T, periods: PeriodChoice<T>[], unavailable: readonly T[]): T {
  if (!unavailable.includes(chosen)) return chosen;
  return periods.find((p) => !unavailable.includes(p.value))?.value ?? chosen;
}

export function TimePeriodTabs<T extends string = TimePeriod>({
  timePeriod,
  onTimePeriodChange,
  periods = timePeriods as unknown as PeriodChoice<T>[],
  fullWidth,
  className,
  unavailable = [],
  unavailableReason = "Not available offline",
}: TimePeriodTabsProps<T>) {
  const shown = shownPeriod(timePeriod, periods, unavailable);
  return (
    <div role="tablist" aria-label="Time period" className={cn("inline-flex rounded-full bg-muted p-1", fullWidth && "flex w-full", className)}>
      {periods.map((p) => {
        const off = unavailable.includes(p.value);
        return (
          <button
            key={p.value}
            type="button"
            role="tab"
            aria-selected={shown === p.value}
            aria-disabled={off || undefined}
            disabled={off}
            title={off ? unavailableReason : undefined}
            onClick={() => !off && onTimePeriodChange(p.value)}
            className={cn(
              "flex items-center gap-1.5 rounded-full px-3 py-1 text-sm transition-colors",
              fullWidth && "flex-1 justify-center",
              shown === p.value ? "bg-background font-medium shadow-sm" : "text-muted-foreground hover:text-foreground",
              off && "cursor-not-allowed opacity-40",
            )}
          >
            {p.glyph}
            {p.label}
          </button>
        );
      })}
    </div>
  );
}

export function PeriodDropdown({ timePeriod, onTimePeriodChange, unavailable = [] }: TimePeriodTabsProps) {
  const shown = shownPeriod(timePeriod, timePeriods, unavailable);
  const current = timePeriods.find((p) => p.value === shown)!;
  return (
    <DropdownMenu>
      <DropdownMenuTrigger
        title={`Period: ${current.label}`}
        aria-label={`Change time period (current: ${current.label})`}
        className="flex size-9 items-center justify-center rounded-full bg-muted"
      >
        {current.glyph}
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end">
        {timePeriods.map((p) => (
          <DropdownMenuItem
            key={p.value}
            disabled={unavailable.includes(p.value)}
            title={unavailable.includes(p.value) ? "Not available offline" : undefined}
            onSelect={() => onTimePeriodChange(p.value)}
          >
            {p.glyph}
            {p.label}
          </DropdownMenuItem>
        ))}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
