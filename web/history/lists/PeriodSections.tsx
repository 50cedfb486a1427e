"use client";
// The week, month and year modes' sections: the days of a week, the weeks of a month, the months of a
// year, each leading to the view of that period. The entries and totals under each section belong to
// the period lists.
import { ArrowRight } from "lucide-react";
import { addDays, endOfMonth } from "date-fns";
import { cn } from "@/foundation/cn";
import { firstDayOfWeek, formatMonth, formatShortDateRange, formatWeekdayDate, localDateText } from "@/foundation/format";
import { periodStart, samePeriod } from "@/foundation/period";
import { Button } from "@/foundation/ui/button";
import type { HistoryMode } from "../view/navigation";

export interface PeriodNavigation {
  openDay(date: Date, entryId?: number): void;
  openWeek(date: Date): void;
  openMonth(date: Date): void;
}

interface Section {
  key: string;
  title: string;
  date: Date;
  current: boolean;
  open: { label: string; run(): void } | null;
}

/** The sections of a week (its days), a month (its weeks) or a year (its months, up to the present one). */
export function periodSections(mode: Exclude<HistoryMode, "day">, selected: Date, now: Date, nav: PeriodNavigation): Section[] {
  const ws = firstDayOfWeek();
  if (mode === "week") {
    const first = periodStart("week", selected, ws);
    return Array.from({ length: 7 }, (_, i) => {
      const date = addDays(first, i);
      return {
        key: date.toDateString(),
        title: formatWeekdayDate(date),
        date,
        current: samePeriod("day", date, now),
        open: { label: "Open in day view", run: () => nav.openDay(date) },
      };
    });
  }
  if (mode === "month") {
    const out: Section[] = [];
    const last = endOfMonth(selected);
    let start = new Date(selected.getFullYear(), selected.getMonth(), 1);
    while (start <= last) {
      const weekEnd = addDays(periodStart("week", start, ws), 6);
      const end = weekEnd < last ? weekEnd : last;
      const from = start;
      out.push({
        key: from.toDateString(),
        title: formatShortDateRange(from, end),
        date: from,
        current: samePeriod("week", from, now, ws),
        open: { label: "Open in week view", run: () => nav.openWeek(from) },
      });
      start = addDays(end, 1);
    }
    return out;
  }
  const months = selected.getFullYear() === now.getFullYear() ? now.getMonth() + 1 : 12;
  return Array.from({ length: months }, (_, i) => {
    const date = new Date(selected.getFullYear(), i, 1);
    return {
      key: String(i),
      title: formatMonth(date),
      date,
      current: samePeriod("month", date, now),
      open: { label: "Open in month view", run: () => nav.openMonth(date) },
    };
  });
}

export function PeriodSections({
  mode,
  selectedDate,
  now,
  navigation,
}: {
  mode: Exclude<HistoryMode, "day">;
  selectedDate: Date;
  now: Date;
  navigation: PeriodNavigation;
}) {
  const sections = periodSections(mode, selectedDate, now, navigation);
  return (
    <div data-slot="period-sections" data-mode={mode} className="flex flex-col gap-2 py-3">
      {sections.map((s) => (
        <div
          key={s.key}
          data-date={localDateText(s.date)}
          className={cn("flex items-center gap-3 rounded-lg border-l-4 bg-muted/50 px-3 py-2", s.current ? "border-primary" : "border-primary/30")}
        >
          <span className={cn("flex-1 font-medium", s.current && "text-primary")}>{s.title}</span>
          {s.open && (
            <Button variant="ghost" size="icon-sm" aria-label={`${s.open.label}: ${s.title}`} title={s.open.label} onClick={s.open.run}>
              <ArrowRight />
            </Button>
          )}
        </div>
      ))}
    </div>
  );
}
