"use client";
// A popover on wide windows; below 769 px a full-window panel. The form is chosen when it opens, so
// resizing a closed popover changes the next opening only.
import { useState, type ReactNode } from "react";
import { Popover, PopoverAnchor, PopoverContent } from "./popover";
import { OverlayPanel } from "./overlayPanel";
import { MOBILE_MAX_WIDTH } from "./hooks";

export type ResponsiveForm = "popover" | "panel";

export interface ResponsivePopoverProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The element the popover is anchored to. */
  anchor: ReactNode;
  title: ReactNode;
  children: (form: ResponsiveForm) => ReactNode;
  contentClassName?: string;
}

const narrowNow = () =>
  typeof window !== "undefined" && (window.matchMedia?.(`(max-width: ${MOBILE_MAX_WIDTH}px)`).matches ?? false);

export function ResponsivePopover({ open, onOpenChange, anchor, title, children, contentClassName }: ResponsivePopoverProps) {
  const [form, setForm] = useState<ResponsiveForm>("popover");
  const [wasOpen, setWasOpen] = useState(false);
  // Decide the form at the moment of opening (state adjusted during render, so nothing paints in the wrong form).
  if (open !== wasOpen) {
    setWasOpen(open);
    if (open) setForm(narrowNow() ? "panel" : "popover");
  }
  if (form === "panel") {
    return (
      <>
        {anchor}
        <OverlayPanel open={open} onClose={() => onOpenChange(false)} title={title} variant="fullscreen">
          {children("panel")}
        </OverlayPanel>
      </>
    );
  }
  return (
    <Popover open={open} onOpenChange={onOpenChange}>
      <PopoverAnchor asChild>{anchor}</PopoverAnchor>
      <PopoverContent className={contentClassName}>{children("popover")}</PopoverContent>
    </Popover>
  );
}
