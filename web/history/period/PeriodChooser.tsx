"use client";
// The chooser behind the period navigator's heading: a calendar for days and weeks, grids of months,
// quarters and years, and a footer button for the present period. Every choice closes it.
import { useMemo, useState } from "react";
import { CalendarDays, ChevronLeft, ChevronRight } from "lucide-react";
import { cn } from "@/foundation/cn";
import { firstDayOfWeek, formatMonthYear, formatShortMonth } from "@/foundation/format";
import {
  earliestChoosableMonth,
  laterPeriod,
  latestChoosableMonth,
  monthsOfYear,
  quartersOfYear,
  samePeriod,
  yearPagesFor,
  yearsOfPages,
  type CalendarPeriodKind,
} from "@/foundation/period";
import { Button } from "@/foundation/ui/button";
import { Calendar } from "@/foundation/ui/calendar";

export const chooserTitles: Record<CalendarPeriodKind, string> = {
  day: "Choose a day",
  week: "Choose a week",
  month: "Choose a month",
  quarter: "Choose a quarter",
  year: "Choose a year",
};

const presentLabels: Record<CalendarPeriodKind, string> = {
  day: "Today",
  week: "This week",
  month: "This month",
  quarter: "This quarter",
  year: "This year",
};

export interface PeriodChooserProps {
  kind: CalendarPeriodKind;
  selectedDate: Date;
  /** The present moment (taken once per calendar day by the caller). */
  present: Date;
  onChoose(date: Date): void;
}

const cell = (selected: boolean) =>
  cn(
    "rounded-md px-2 py-2 text-sm transition-colors hover:bg-muted disabled:pointer-events-none disabled:opacity-40",
    selected && "bg-primary text-primary-foreground hover:bg-primary/90",
  );

function YearLine({ year, setYear, present }: { year: number; setYear(y: number): void; present: Date }) {
  return (
    <div className="mb-2 flex items-center justify-between">
      <Button variant="ghost" size="icon-sm" aria-label="Previous year" onClick={() => setYear(year - 1)}>
        <ChevronLeft />
      </Button>
      <span className="text-sm font-medium">{year}</span>
      <Button
        variant="ghost"
        size="icon-sm"
        aria-label="Next year"
        disabled={year >= present.getFullYear()}
        onClick={() => setYear(year + 1)}
      >
        <ChevronRight />
      </Button>
    </div>
  );
}

export function PeriodChooser({ kind, selectedDate, present, onChoose }: PeriodChooserProps) {
  const weekStartsOn = firstDayOfWeek();
  const [year, setYear] = useState(selectedDate.getFullYear());
  const [pages, setPages] = useState(() => yearPagesFor(present.getFullYear(), selectedDate.getFullYear()));
  const [month, setMonth] = useState(() => new Date(selectedDate.getFullYear(), selectedDate.getMonth(), 1));
  const later = (date: Date) => laterPeriod(kind, date, present, weekStartsOn);
  const isSelected = (date: Date) => samePeriod(kind, date, selectedDate, weekStartsOn);
  const years = useMemo(() => yearsOfPages(present.getFullYear(), pages), [present, pages]);

  let body;
  if (kind === "day" || kind === "week") {
    body = (
      <Calendar
        mode="single"
        selected={selectedDate}
        onSelect={(date: Date | undefined) => date && onChoose(date)}
        month={month}
        onMonthChange={setMonth}
        weekStartsOn={weekStartsOn as 0 | 1 | 2 | 3 | 4 | 5 | 6}
        captionLayout="dropdown"
        startMonth={earliestChoosableMonth(month)}
        endMonth={latestChoosableMonth(kind, present, weekStartsOn)}
        disabled={later}
      />
    );
  } else if (kind === "month") {
    body = (
      <>
        <YearLine year={year} setYear={setYear} present={present} />
        <div className="grid grid-cols-3 gap-1">
          {monthsOfYear(year).map((m) => (
            <button
              key={m.getMonth()}
              type="button"
              aria-label={formatMonthYear(m)}
              aria-pressed={isSelected(m)}
              disabled={later(m)}
              className={cell(isSelected(m))}
              onClick={() => onChoose(m)}
            >
              {formatShortMonth(m)}
            </button>
          ))}
        </div>
      </>
    );
  } else if (kind === "quarter") {
    body = (
      <>
        <YearLine year={year} setYear={setYear} present={present} />
        <div className="grid grid-cols-2 gap-1">
          {quartersOfYear(year).map((q, i) => (
            <button
              key={i}
              type="button"
              aria-label={`Q${i + 1} ${year}`}
              aria-pressed={isSelected(q)}
              disabled={later(q)}
              className={cn(cell(isSelected(q)), "flex flex-col items-center")}
              onClick={() => onChoose(q)}
            >
              <span className="font-medium">Q{i + 1}</span>
              <span className="text-xs opacity-80">
                {formatShortMonth(q)}–{formatShortMonth(new Date(year, q.getMonth() + 2, 1))}
              </span>
            </button>
          ))}
        </div>
      </>
    );
  } else {
    body = (
      <>
        <Button variant="ghost" size="sm" className="mb-2 w-full" onClick={() => setPages((n) => n + 1)}>
          Earlier years
        </Button>
        <div className="grid max-h-64 grid-cols-3 gap-1 overflow-y-auto">
          {years.map((y) => (
            <button
              key={y}
              type="button"
              aria-pressed={y === selectedDate.getFullYear()}
              className={cell(y === selectedDate.getFullYear())}
              onClick={() => onChoose(new Date(y, 0, 1))}
            >
              {y}
            </button>
          ))}
        </div>
      </>
    );
  }

  return (
    <div data-slot="period-chooser" className="flex flex-col gap-2">
      {body}
      <Button variant="outline" size="sm" onClick={() => onChoose(present)}>
        <CalendarDays />
        {presentLabels[kind]}
      </Button>
    </div>
  );
}
