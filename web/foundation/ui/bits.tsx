"use client";
// Small page pieces: icon titles, help hints, the page header, the spinner, pull-to-refresh.
import { useState, type ReactNode } from "react";
import { HelpCircle, Loader2 } from "lucide-react";
import { cn } from "@/foundation/cn";
import { Popover, PopoverContent, PopoverTrigger } from "./popover";

export function IconTitle({
  icon,
  title,
  tone = "normal",
  className,
}: {
  icon: ReactNode;
  title: ReactNode;
  tone?: "normal" | "destructive";
  className?: string;
}) {
  return (
    <div className={cn("flex items-center gap-3", className)}>
      <span
        className={cn(
          "flex size-9 shrink-0 items-center justify-center rounded-full [&_svg]:size-4",
          tone === "destructive" ? "bg-destructive/15 text-destructive" : "bg-primary/15 text-primary",
        )}
      >
        {icon}
      </span>
      <span className="font-semibold">{title}</span>
    </div>
  );
}

/** A question-mark button that opens a popover above it; clicks inside stay out of the row beneath. */
export function HelpHint({ title, children, label = "Help" }: { title: ReactNode; children: ReactNode; label?: string }) {
  const [open, setOpen] = useState(false);
  const stop = (event: { stopPropagation: () => void }) => event.stopPropagation();
  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <button
          type="button"
          aria-label={label}
          onClick={stop}
          onPointerDown={stop}
          className="inline-flex size-7 shrink-0 items-center justify-center rounded-full text-amber-500 hover:bg-amber-500/10"
        >
          <HelpCircle className="size-4" />
        </button>
      </PopoverTrigger>
      <PopoverContent side="top" onClick={stop} onPointerDown={stop} className="text-sm">
        <p className="font-semibold">{title}</p>
        <div className="mt-1 text-muted-foreground">{children}</div>
      </PopoverContent>
    </Popover>
  );
}

export function PageHeader({
  title,
  description,
  actions,
  className,
}: {
  title: ReactNode;
  description?: ReactNode;
  actions?: ReactNode;
  className?: string;
}) {
  return (
    <div className={cn("flex items-center gap-3 py-4", className)}>
      <div className="flex min-w-0 flex-1 items-baseline gap-2">
        <h1 className="truncate text-2xl font-semibold">{title}</h1>
        {description && <p className="hidden truncate text-sm text-muted-foreground lg:block">— {description}</p>}
      </div>
      {actions && <div className="flex shrink-0 items-center gap-2">{actions}</div>}
    </div>
  );
}

export function Spinner({ className }: { className?: string }) {
  return <Loader2 aria-hidden className={cn("size-4 animate-spin", className)} />;
}

/** Pull-to-refresh belongs to phone builds; here it renders its children unchanged. */
export function PullToRefresh({ children }: { children: ReactNode; onRefresh?: () => unknown }) {
  return <>{children}</>;
}
