"use client";
// A whole row that acts as one checkbox: a click, Space or Enter flips it unless it is disabled.
import { Check } from "lucide-react";
import type { KeyboardEvent, ReactNode } from "react";
import { cn } from "@/foundation/cn";

export interface CheckboxRowProps {
  checked: boolean;
  onCheckedChange: (checked: boolean) => void;
  label: string;
  disabled?: boolean;
  children?: ReactNode;
  className?: string;
}

export function CheckboxRow({ checked, onCheckedChange, label, disabled = false, children, className }: CheckboxRowProps) {
  const flip = () => {
    if (!disabled) onCheckedChange(!checked);
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== " " && event.key !== "Enter") return;
    event.preventDefault();
    flip();
  };
  return (
    <div
      role="checkbox"
      aria-checked={checked}
      aria-label={label}
      aria-disabled={disabled || undefined}
      tabIndex={disabled ? -1 : 0}
      onClick={flip}
      onKeyDown={onKeyDown}
      data-slot="checkbox-row"
      className={cn(
        "flex w-full items-start gap-3 rounded-lg p-3 text-left outline-none transition-colors focus-visible:ring-[3px] focus-visible:ring-ring/50",
        disabled ? "cursor-not-allowed opacity-60" : "cursor-pointer hover:bg-muted/50",
        className,
      )}
    >
      <span
        aria-hidden
        className={cn(
          "mt-0.5 flex size-4 shrink-0 items-center justify-center rounded-[4px] border shadow-xs",
          checked ? "border-primary bg-primary text-primary-foreground" : "border-border bg-input",
        )}
      >
        {checked && <Check className="size-3.5" />}
      </span>
      {children}
    </div>
  );
}
