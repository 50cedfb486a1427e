"use client";
// A panel drawn above the page into the document body: "center" is a card, "fullscreen" fills the
// window. Backdrop click, the close button and Escape close it; scrolling and focus stay inside.
import { useEffect, useId, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { X } from "lucide-react";
import { cn } from "@/foundation/cn";
import { useBackStackEntry } from "@/foundation/backstack/BackStackProvider";

export const OVERLAY_OPEN_ATTRIBUTE = "data-overlay-panel-open";

// How many panels are open: the root attribute stays until the last one closes.
let openPanels = 0;

function markOpen(): () => void {
  openPanels += 1;
  document.documentElement.setAttribute(OVERLAY_OPEN_ATTRIBUTE, "true");
  return () => {
    openPanels -= 1;
    if (openPanels <= 0) {
      openPanels = 0;
      document.documentElement.removeAttribute(OVERLAY_OPEN_ATTRIBUTE);
    }
  };
}

export interface OverlayPanelProps {
  open: boolean;
  onClose: () => void;
  title: ReactNode;
  icon?: ReactNode;
  variant?: "fullscreen" | "center";
  children?: ReactNode;
  className?: string;
}

export function OverlayPanel({ open, onClose, title, icon, variant = "center", children, className }: OverlayPanelProps) {
  useBackStackEntry(open, onClose);
  const panel = useRef<HTMLDivElement>(null);
  const titleId = useId();
  // What had the focus before the panel opened gets it back when the panel closes. Noted while
  // rendering the opening, before a field inside can take the focus.
  const opener = useRef<HTMLElement | null>(null);
  const [wasOpen, setWasOpen] = useState(false);
  if (open !== wasOpen) {
    setWasOpen(open);
    if (open && typeof document !== "undefined") opener.current = document.activeElement as HTMLElement | null;
  }
  const closeRef = useRef(onClose);
  useEffect(() => {
    closeRef.current = onClose;
  });

  useEffect(() => {
    if (!open) return;
    const release = markOpen();
    const previous = opener.current;
    // A field inside that took the focus as it appeared (a search field) keeps it.
    if (!panel.current?.contains(document.activeElement)) panel.current?.focus();
    return () => {
      release();
      previous?.focus?.();
    };
  }, [open]);

  if (!open || typeof document === "undefined") return null;

  const stop = (event: { stopPropagation: () => void }) => event.stopPropagation();

  return createPortal(
    <div
      className="fixed inset-0 z-50 flex items-center justify-center"
      data-slot="overlay-panel"
      data-variant={variant}
      onWheel={stop}
      onTouchMove={stop}
      onFocus={stop}
      onBlur={stop}
    >
      <div className="absolute inset-0 bg-black/50" data-slot="overlay-panel-backdrop" onClick={() => closeRef.current()} />
      <div
        ref={panel}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            event.stopPropagation();
            closeRef.current();
          }
        }}
        className={cn(
          "relative flex flex-col overflow-hidden bg-card text-card-foreground shadow-lg outline-none",
          variant === "center" ? "max-h-[70vh] w-[calc(100%-2rem)] max-w-[448px] rounded-xl border border-border" : "h-full w-full",
          className,
        )}
      >
        <div className="flex items-center gap-3 border-b border-border px-4 py-3">
          {icon}
          <h2 id={titleId} className="flex-1 truncate text-base font-semibold">
            {title}
          </h2>
          <button
            type="button"
            aria-label="Close"
            onClick={() => closeRef.current()}
            className="flex size-8 items-center justify-center rounded-full hover:bg-muted"
          >
            <X className="size-4" />
          </button>
        </div>
        <div className="flex-1 overflow-y-auto overscroll-contain p-4">{children}</div>
      </div>
    </div>,
    document.body,
  );
}
