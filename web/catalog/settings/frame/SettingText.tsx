"use client";
// The words of one setting: icon and title, an optional hint behind a question mark, and the summary.
import type { KeyboardEvent, ReactNode } from "react";
import { cn } from "@/foundation/cn";
import { HelpHint } from "@/foundation/ui/bits";

export interface SettingTextProps {
  icon?: ReactNode;
  title: string;
  summary?: ReactNode;
  details?: ReactNode;
  hintTitle?: string;
  /** "checkbox": the summary sits under the title beside a checkbox. */
  indent?: "checkbox" | "none";
  titleClassName?: string;
}

const stopKeys = (event: KeyboardEvent) => event.stopPropagation();

export function SettingText({ icon, title, summary, details, hintTitle, indent = "checkbox", titleClassName }: SettingTextProps) {
  const cut = title.lastIndexOf(" ");
  const head = cut >= 0 ? title.slice(0, cut + 1) : "";
  const last = cut >= 0 ? title.slice(cut + 1) : title;
  return (
    <div className="min-w-0 flex-1">
      <div className={cn("flex items-center gap-2 font-medium", titleClassName)}>
        {icon && <span aria-hidden className="shrink-0 text-muted-foreground [&_svg]:size-4">{icon}</span>}
        <span>
          {head}
          <span className="whitespace-nowrap">
            {last}
            {details && (
              <span className="ml-1 inline-flex align-middle" onKeyDown={stopKeys}>
                <HelpHint title={hintTitle ?? title} label={`More about ${title}`}>
                  {details}
                </HelpHint>
              </span>
            )}
          </span>
        </span>
      </div>
      {summary && (
        <p className={cn("mt-0.5 text-sm text-muted-foreground", indent === "checkbox" ? "-ml-7 sm:ml-0" : "", icon ? "sm:pl-6" : "")}>
          {summary}
        </p>
      )}
    </div>
  );
}
