"use client";
// The magnifier beside a dragged edge: the time above, the two stretches the edge divides (the two
// entries of a shared boundary, or the entry and the empty stretch it moves into), the dragged moment
// with seconds between them, and the time below.
import { createPortal } from "react-dom";
import { formatTime, formatTimeWithSeconds } from "@/foundation/format";
import type { DisplayEntry } from "../timeline/display";
import { magnifierLength } from "../timeline/texts";
import type { EdgeDrag } from "./dragMath";

export const MAGNIFIER = { width: 132, height: 200, gap: 16, margin: 10 } as const;

export interface MagnifierBlock {
  ms: number;
  colour: string;
}

export interface MagnifierModel {
  kind: "shared" | "gap";
  timeAbove: number;
  timeBelow: number;
  /** null where there is no stretch on that side. */
  above: MagnifierBlock | null;
  below: MagnifierBlock | null;
  moment: number;
}

const GREY = "rgba(148, 163, 184, 0.35)";

/** What the magnifier shows for an edge drag at `time`. */
export function magnifierModel(plan: EdgeDrag, time: number, colourOf: (e: DisplayEntry) => string): MagnifierModel {
  const e = plan.entry;
  if (plan.partner) {
    const [upper, lower] = plan.edge === "top" ? [plan.partner, e] : [e, plan.partner];
    return {
      kind: "shared",
      timeAbove: upper.end,
      timeBelow: lower.start,
      above: { ms: upper.end - time, colour: colourOf(upper) },
      below: { ms: time - lower.start, colour: colourOf(lower) },
      moment: time,
    };
  }
  if (plan.edge === "top") {
    const far = plan.previous && plan.previous.start > time ? plan.previous.start : null;
    return {
      kind: "gap",
      timeAbove: far ?? time,
      timeBelow: e.start,
      above: far !== null ? { ms: far - time, colour: GREY } : null,
      below: { ms: time - e.start, colour: colourOf(e) },
      moment: time,
    };
  }
  const far = plan.next && plan.next.end < time ? plan.next.end : null;
  return {
    kind: "gap",
    timeAbove: e.end,
    timeBelow: far ?? time,
    above: { ms: e.end - time, colour: colourOf(e) },
    below: far !== null ? { ms: time - far, colour: GREY } : null,
    moment: time,
  };
}

/** Where the box goes: left of the timeline when there is room, else to the side away from the pointer. */
export function magnifierPlace(
  pointer: { x: number; y: number },
  timelineLeft: number,
  viewport: { width: number; height: number },
): { left: number; top: number } {
  const { width, height, gap, margin } = MAGNIFIER;
  let left: number;
  if (timelineLeft - gap - width >= margin) left = timelineLeft - gap - width;
  else if (pointer.x < viewport.width / 2) left = viewport.width - margin - width;
  else left = margin;
  const top = Math.min(Math.max(pointer.y - height / 2, margin), viewport.height - margin - height);
  return { left, top };
}

const LINE_PX = 20;
const BAND_PX = 22;

export function Magnifier({ model, left, top }: { model: MagnifierModel; left: number; top: number }) {
  const room = MAGNIFIER.height - 2 * LINE_PX - BAND_PX - 4;
  const blocks = [model.above, model.below].filter(Boolean) as MagnifierBlock[];
  const total = blocks.reduce((s, b) => s + b.ms, 0);
  const share = (b: MagnifierBlock) => (total > 0 ? (b.ms / total) * room : room / blocks.length);
  const block = (b: MagnifierBlock | null) =>
    b && (
      <div className="flex items-center justify-center text-[11px] font-medium tabular-nums text-foreground/80" style={{ height: share(b), background: b.colour }}>
        {share(b) >= 14 ? magnifierLength(b.ms) : null}
      </div>
    );
  const box = (
    <div
      data-slot="drag-magnifier"
      data-kind={model.kind}
      aria-hidden
      className="pointer-events-none fixed z-[60] flex flex-col overflow-hidden rounded-lg border-2 border-yellow-400 bg-background shadow-xl"
      // moved as a layer of its own, so following the pointer repaints nothing beneath it
      style={{ left: 0, top: 0, transform: `translate3d(${left}px, ${top}px, 0)`, willChange: "transform", width: MAGNIFIER.width, height: MAGNIFIER.height }}
    >
      <div className="flex items-center justify-center text-xs tabular-nums text-muted-foreground" style={{ height: LINE_PX }}>
        {formatTime(model.timeAbove)}
      </div>
      {block(model.above)}
      <div className="flex items-center justify-center bg-yellow-400 text-xs font-semibold tabular-nums text-black" style={{ height: BAND_PX }}>
        {formatTimeWithSeconds(model.moment)}
      </div>
      {block(model.below)}
      <div className="mt-auto flex items-center justify-center text-xs tabular-nums text-muted-foreground" style={{ height: LINE_PX }}>
        {formatTime(model.timeBelow)}
      </div>
    </div>
  );
  return typeof document === "undefined" ? null : createPortal(box, document.body);
}
