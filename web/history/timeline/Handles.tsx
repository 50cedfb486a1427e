"use client";
// The grips of the timeline: a chip that moves one entry's end or start on its own, the linked handle
// that moves a boundary or a join with everything at it, and a row of them sized to the room there is.
import type { CSSProperties, MouseEvent, ReactNode, TouchEvent } from "react";
import { ArrowDown, ArrowUp, ChevronDown, ChevronUp, GripHorizontal } from "lucide-react";
import { cn } from "@/foundation/cn";
import { chipRowForm, chipSizes, type ChipRowForm } from "./texts";

export interface GripEvents {
  onMouseDown(e: MouseEvent<HTMLElement>): void;
  onTouchStart(e: TouchEvent<HTMLElement>): void;
}

export type GripState = "rest" | "pressed" | "pulsing" | "dragging";

const look: Record<GripState, string> = {
  rest: "border-border bg-muted text-muted-foreground hover:border-yellow-400 hover:bg-yellow-100 hover:text-yellow-900 dark:hover:bg-yellow-900/40 dark:hover:text-yellow-100",
  pressed: "border-yellow-400 bg-muted",
  pulsing: "border-yellow-400 bg-muted qn-handle-pulsing",
  dragging: "border-yellow-400 bg-yellow-100 ring-2 ring-yellow-400 shadow-lg dark:bg-yellow-900/60",
};

const gripClass =
  "pointer-events-auto flex h-6 shrink-0 cursor-ns-resize touch-pan-y select-none items-center justify-center gap-0.5 rounded-full border px-1 shadow-sm [&_svg]:size-3.5";

interface GripBase {
  events: GripEvents;
  state: GripState;
  width: number;
  className?: string;
  style?: CSSProperties;
}

/** "Move <name>'s end on its own": one entry's end (or start) alone. */
export function EdgeChip({
  name,
  which,
  icon,
  events,
  state,
  width,
  className,
  style,
}: GripBase & { name: string; which: "end" | "start"; icon?: ReactNode }) {
  const label = `Move ${name}'s ${which} on its own`;
  const Chevron = which === "end" ? ChevronDown : ChevronUp;
  return (
    <button
      type="button"
      aria-label={label}
      title={`${label}, leaving the rest`}
      data-slot="edge-chip"
      data-edge={which}
      {...events}
      className={cn(gripClass, look[state], className)}
      style={{ width, ...style }}
    >
      {icon && width >= 50 ? <span className="flex size-3.5 items-center justify-center overflow-hidden">{icon}</span> : null}
      <GripHorizontal aria-hidden />
      <Chevron aria-hidden />
    </button>
  );
}

/** The handle that moves everything at a boundary or a join together. */
export function LinkedHandle({ label, events, state, width, className, style }: GripBase & { label: string }) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      data-slot="linked-handle"
      {...events}
      className={cn(gripClass, look[state], className)}
      style={{ width, ...style }}
    >
      <ArrowUp aria-hidden />
      <GripHorizontal aria-hidden />
      <ArrowDown aria-hidden />
    </button>
  );
}

export interface ChipPiece {
  key: string;
  render(width: number): ReactNode;
}

/** A centred row of pieces, the first wider than the rest, in the first form that fits. */
export function ChipRow({
  pieces,
  available,
  narrowLane = false,
  className,
  style,
}: {
  pieces: ChipPiece[];
  available: number;
  narrowLane?: boolean;
  className?: string;
  style?: CSSProperties;
}) {
  const form: ChipRowForm = chipRowForm(pieces.length, available, narrowLane);
  const size = chipSizes[form];
  return (
    <div
      data-slot="chip-row"
      data-form={form}
      className={cn("pointer-events-none flex items-center justify-center", className)}
      style={{ gap: size.gap, ...style }}
    >
      {pieces.map((p, i) => (
        <span key={p.key} className="contents">
          {p.render(i === 0 ? size.first : size.further)}
        </span>
      ))}
    </div>
  );
}
