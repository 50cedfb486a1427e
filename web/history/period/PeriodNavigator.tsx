"use client";
// The bar that moves through periods: Previous and Next around a heading naming the shown period; the
// heading opens the period chooser when the caller can take a chosen date.
import { useMemo, useState, type ReactNode } from "react";
import { CalendarDays, ChevronLeft, ChevronRight } from "lucide-react";
import { cn } from "@/foundation/cn";
import {
  firstDayOfWeek,
  formatMonthYear,
  formatShortDate,
  formatShortDateRange,
  formatShortMonth,
  formatShortWeekday,
  localDateText,
} from "@/foundation/format";
import { periodEnd, periodStart, type PeriodKind } from "@/foundation/period";
import { Button } from "@/foundation/ui/button";
import { ResponsivePopover } from "@/foundation/ui/responsivePopover";
import { chooserTitles, PeriodChooser } from "./PeriodChooser";

export interface PeriodNavigatorProps {
  selectedDate: Date;
  onPrevious(): void;
  onNext(): void;
  viewMode: PeriodKind;
  isNextDisabled: boolean;
  /** The selected period is the present one. */
  isTodayDisabled: boolean;
  /** Shown in the middle for "custom". */
  customDateLabel?: ReactNode;
  onSelectDate?: (date: Date) => void;
  present?: Date;
}

/** The heading's text for a kind (the day kind's two lines joined by a blank). */
export function periodHeading(kind: Exclude<PeriodKind, "custom">, date: Date, isPresent: boolean): { small?: string; main: string } {
  const ws = firstDayOfWeek();
  switch (kind) {
    case "day":
      return { small: isPresent ? "Today" : formatShortWeekday(date), main: `${formatShortDate(date)}, ${date.getFullYear()}` };
    case "week": {
      const first = periodStart("week", date, ws);
      const last = periodEnd("week", date, ws);
      return { main: `${formatShortDateRange(first, last)}, ${last.getFullYear()}` };
    }
    case "month":
      return { main: formatMonthYear(date) };
    case "quarter": {
      const first = periodStart("quarter", date);
      const last = periodEnd("quarter", date);
      return { main: `Q${Math.floor(first.getMonth() / 3) + 1} ${formatShortMonth(first)} – ${formatShortMonth(last)}, ${last.getFullYear()}` };
    }
    case "year":
      return { main: String(date.getFullYear()) };
  }
}

export function PeriodNavigator({
  selectedDate,
  onPrevious,
  onNext,
  viewMode,
  isNextDisabled,
  isTodayDisabled,
  customDateLabel,
  onSelectDate,
  present,
}: PeriodNavigatorProps) {
  const [open, setOpen] = useState(false);
  // the present moment once per calendar day, so the chooser does not redraw every second
  const presentDay = present ? localDateText(present) : "";
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const stablePresent = useMemo(() => present, [presentDay]);

  if (viewMode === "custom") {
    return (
      <div data-slot="period-navigator" className="sticky top-0 z-20 flex justify-center bg-background/95 py-2 backdrop-blur">
        {customDateLabel}
      </div>
    );
  }

  const chooser = Boolean(onSelectDate && stablePresent);
  const heading = periodHeading(viewMode, selectedDate, isTodayDisabled);
  const headingContent = (
    <span className="flex flex-col items-center leading-tight">
      {heading.small && (
        <span className={cn("text-xs font-medium uppercase tracking-wide", isTodayDisabled ? "text-primary" : "text-muted-foreground")}>
          {heading.small}
        </span>
      )}
      <span className="flex items-center gap-1.5 font-semibold">
        {heading.main}
        {chooser && <CalendarDays aria-hidden className="size-4 text-muted-foreground" />}
      </span>
    </span>
  );

  return (
    <div
      data-slot="period-navigator"
      className="sticky top-0 z-20 flex items-center justify-between gap-2 bg-background/95 py-2 backdrop-blur"
    >
      <Button variant="ghost" size="icon" aria-label="Previous" onClick={onPrevious}>
        <ChevronLeft />
      </Button>
      {chooser ? (
        <ResponsivePopover
          open={open}
          onOpenChange={setOpen}
          title={chooserTitles[viewMode]}
          contentClassName="w-auto min-w-72"
          anchor={
            <button
              type="button"
              aria-label={chooserTitles[viewMode]}
              aria-haspopup="dialog"
              aria-expanded={open}
              onClick={() => setOpen((o) => !o)}
              className="rounded-md px-3 py-1 hover:bg-muted"
            >
              {headingContent}
            </button>
          }
        >
          {(form) => (
            <div className={form === "panel" ? "p-4" : undefined}>
              {form === "popover" && <p className="mb-2 text-sm font-semibold">{chooserTitles[viewMode]}</p>}
              <PeriodChooser
                kind={viewMode}
                selectedDate={selectedDate}
                present={stablePresent!}
                onChoose={(date) => {
                  setOpen(false);
                  onSelectDate!(date);
                }}
              />
            </div>
          )}
        </ResponsivePopover>
      ) : (
        <div className="px-3 py-1">{headingContent}</div>
      )}
      <Button variant="ghost" size="icon" aria-label="Next" disabled={isNextDisabled} onClick={onNext}>
        <ChevronRight />
      </Button>
    </div>
  );
}
