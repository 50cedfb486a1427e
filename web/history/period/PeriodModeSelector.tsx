"use client";
// The choice of the kind of period: the track page's period tabs on wide windows, a pill with a menu
// on narrow ones.
import { useState, type ReactNode } from "react";
import { Calendar, CalendarCog, CalendarDays, CalendarRange, Check, ChevronDown, Sun, CalendarClock } from "lucide-react";
import { cn } from "@/foundation/cn";
import type { PeriodKind } from "@/foundation/period";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "@/foundation/ui/dropdownMenu";
import { useMinWidth } from "@/foundation/ui/hooks";
import { TimePeriodTabs, type PeriodChoice } from "@/tracking-views";

export const periodModeLabels: Record<PeriodKind, string> = {
  day: "Day",
  week: "Week",
  month: "Month",
  quarter: "Quarter",
  year: "Year",
  custom: "Custom",
};

const glyphs: Record<PeriodKind, ReactNode> = {
  day: <Sun aria-hidden className="size-4" />,
  week: <CalendarDays aria-hidden className="size-4" />,
  month: <Calendar aria-hidden className="size-4" />,
  quarter: <CalendarClock aria-hidden className="size-4" />,
  year: <CalendarRange aria-hidden className="size-4" />,
  custom: <CalendarCog aria-hidden className="size-4" />,
};

/** Where the tabs give way to the pill and its menu. */
export const WIDE_SELECTOR_PX = 1024;

export interface PeriodModeSelectorProps<T extends PeriodKind> {
  value: T;
  onChange(value: T): void;
  modes: readonly T[];
  align?: "center" | "end";
  labels?: Partial<Record<T, string>>;
}

export function PeriodModeSelector<T extends PeriodKind>({ value, onChange, modes, align = "center", labels }: PeriodModeSelectorProps<T>) {
  const wide = useMinWidth(WIDE_SELECTOR_PX);
  const [open, setOpen] = useState(false);
  const choices: PeriodChoice<T>[] = modes.map((m) => ({ value: m, label: labels?.[m] ?? periodModeLabels[m], glyph: glyphs[m] }));
  if (wide) return <TimePeriodTabs timePeriod={value} onTimePeriodChange={onChange} periods={choices} />;
  const current = choices.find((c) => c.value === value) ?? choices[0];
  return (
    <DropdownMenu open={open} onOpenChange={setOpen}>
      <DropdownMenuTrigger
        aria-label={`Period: ${current.label}`}
        className="flex items-center gap-1.5 rounded-full bg-muted px-3 py-1.5 text-sm font-medium"
      >
        {current.glyph}
        {current.label}
        <ChevronDown aria-hidden className={cn("size-4 transition-transform", open && "rotate-180")} />
      </DropdownMenuTrigger>
      <DropdownMenuContent align={align === "end" ? "end" : "center"} className="w-48">
        {choices.map((c) => (
          <DropdownMenuItem key={c.value} onSelect={() => onChange(c.value)}>
            {c.glyph}
            <span className="flex-1">{c.label}</span>
            {c.value === value && <Check aria-hidden className="size-4" />}
          </DropdownMenuItem>
        ))}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
