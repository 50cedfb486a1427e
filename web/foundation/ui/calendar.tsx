"use client";
// A month grid over the date-picker kit: neighbouring months' days shown, the caption a plain label.
import { DayPicker } from "react-day-picker";
import type { ComponentProps } from "react";
import { cn } from "@/foundation/cn";
import { buttonVariants } from "./button";

export function Calendar({ className, classNames, showOutsideDays = true, ...props }: ComponentProps<typeof DayPicker>) {
  return (
    <div data-slot="calendar" className={cn("p-3", className)}>
      <DayPicker
        showOutsideDays={showOutsideDays}
        captionLayout="label"
        classNames={{
          months: "relative flex flex-col gap-4",
          month: "flex w-full flex-col gap-4",
          nav: "absolute inset-x-0 top-0 flex w-full items-center justify-between",
          button_previous: cn(buttonVariants({ variant: "ghost", size: "icon-sm" })),
          button_next: cn(buttonVariants({ variant: "ghost", size: "icon-sm" })),
          month_caption: "flex h-8 w-full items-center justify-center px-8",
          caption_label: "text-sm font-medium",
          weekdays: "flex",
          weekday: "flex-1 select-none rounded-md text-[0.8rem] font-normal text-muted-foreground",
          week: "mt-2 flex w-full",
          day: "relative aspect-square w-full select-none p-0 text-center",
          day_button: cn(buttonVariants({ variant: "ghost", size: "icon-sm" }), "w-full font-normal"),
          selected: "[&>button]:bg-primary [&>button]:text-primary-foreground",
          today: "[&>button]:bg-muted",
          outside: "text-muted-foreground opacity-60",
          disabled: "text-muted-foreground opacity-50",
          hidden: "invisible",
          ...classNames,
        }}
        {...props}
      />
    </div>
  );
}
