"use client";
// The drag gesture of the timeline's handles: a mouse press starts at once, a touch after 150 ms held
// still; moves are applied once per animation frame; a release commits, a touch cancel restores. A
// watchdog frees drags whose release never came.
import { useCallback, useEffect, useRef, useState, type MouseEvent, type TouchEvent as ReactTouchEvent } from "react";
import { flushSync } from "react-dom";
import { reportException } from "@/foundation/analytics";
import { haptics } from "@/foundation/ui/haptics";
import type { DisplayEntry } from "../timeline/display";
import type { Join } from "../timeline/items";
import {
  currentScale,
  dragTiming,
  dropEdge,
  dropJoin,
  movedEntries,
  offsetSeconds,
  previewEdge,
  previewJoin,
  type DragContext,
  type DragPlan,
  type EdgeCommit,
  type EdgeDrag,
  type JoinDrag,
  type Pointer,
} from "./dragMath";
import { planEdgeDrag, planJoinDrag, type DrawnTimeline, type EdgePress } from "./plan";

/** What the timeline gives a drag when it begins. */
export interface DragStartContext {
  ctx: DragContext;
  drawn: DrawnTimeline;
  /** Each entry's lane, kept while the drag lasts. */
  lanes: Map<number, number>;
}

export interface DragView {
  plan: DragPlan;
  /** The display entries with the dragged times moved. */
  entries: DisplayEntry[];
  time: number;
  pointerX: number;
  pointerY: number;
  /** The dragged edge lies within 2 s of the live "now". */
  nearNow: boolean;
  lanes: Map<number, number>;
  facingGapId: string | null;
  liveNow: number;
}

interface Session {
  plan: DragPlan;
  ctx: DragContext;
  lanes: Map<number, number>;
  origin: "mouse" | "touch";
  node: HTMLElement | null;
  startY: number;
  lastX: number;
  lastY: number;
  moves: number;
  movesOnNode: number;
  lastMoveAt: number;
  lastOffset: number | null;
  lastMinute: number;
  frame: number | null;
}

export interface TimelineDragOptions {
  begin(): DragStartContext;
  onCommitEdge(plan: EdgeDrag, commit: EdgeCommit, pointer: { x: number; y: number }): void;
  onCommitJoin(plan: JoinDrag, time: number): void;
}

/** The last touch anywhere in the window: mouse events this soon after it are the browser's copies. */
let lastTouchAt = -Infinity;

const raf = (fn: () => void): number =>
  typeof requestAnimationFrame === "function" ? requestAnimationFrame(fn) : (setTimeout(fn, 16) as unknown as number);
const cancelRaf = (id: number) =>
  typeof cancelAnimationFrame === "function" ? cancelAnimationFrame(id) : clearTimeout(id as unknown as ReturnType<typeof setTimeout>);

export type Start = { kind: "edge"; press: EdgePress } | { kind: "join"; join: Join };

export function useTimelineDrag(options: TimelineDragOptions) {
  const opts = useRef(options);
  opts.current = options;
  const session = useRef<Session | null>(null);
  const [view, setView] = useState<DragView | null>(null);
  const [pressed, setPressed] = useState<{ key: string; pulsing: boolean } | null>(null);
  const detach = useRef<(() => void) | null>(null);

  const pointerOf = (s: Session): Pointer => {
    const toward =
      s.plan.kind === "edge" ? (s.plan.edge === "top" ? s.startY - s.lastY : s.lastY - s.startY) : 0;
    return {
      offsetSec: offsetSeconds(s.plan, s.startY, s.lastY),
      travelPx: Math.max(0, toward),
      scale: currentScale(s.plan, s.startY, s.lastY),
    };
  };

  const timeOf = (s: Session, p: Pointer) =>
    s.plan.kind === "join" ? previewJoin(s.plan, p, s.ctx) : previewEdge(s.plan, p, s.ctx);

  const show = useCallback((s: Session, time: number) => {
    setView({
      plan: s.plan,
      entries: movedEntries(s.ctx.entries, s.plan, time),
      time,
      pointerX: s.lastX,
      pointerY: s.lastY,
      nearNow: Math.abs(time - s.ctx.liveNow) <= dragTiming.nowRedMs,
      lanes: s.lanes,
      facingGapId: s.plan.kind === "edge" ? (s.plan.facingGap?.id ?? null) : null,
      liveNow: s.ctx.liveNow,
    });
  }, []);

  const apply = useCallback(() => {
    const s = session.current;
    if (!s) return;
    s.frame = null;
    const p = pointerOf(s);
    if (p.offsetSec === s.lastOffset) {
      setView((v) => (v ? { ...v, pointerX: s.lastX, pointerY: s.lastY } : v));
      return;
    }
    s.lastOffset = p.offsetSec;
    const time = timeOf(s, p);
    const minute = Math.floor(time / 60_000);
    if (minute !== s.lastMinute) {
      s.lastMinute = minute;
      haptics.light();
    }
    // drawn before this frame is painted, not in a task after it
    flushSync(() => show(s, time));
  }, [show]);

  const end = useCallback(() => {
    const s = session.current;
    if (s?.frame != null) cancelRaf(s.frame);
    session.current = null;
    detach.current?.();
    detach.current = null;
    setView(null);
    setPressed(null);
  }, []);

  const drop = useCallback(() => {
    const s = session.current;
    if (!s) return;
    try {
      const p = pointerOf(s);
      if (s.plan.kind === "join") {
        const t = dropJoin(s.plan, p, s.ctx);
        const plan = s.plan;
        end();
        if (t !== null) opts.current.onCommitJoin(plan, t);
      } else {
        const commit = dropEdge(s.plan, p, s.ctx);
        const plan = s.plan;
        const at = { x: s.lastX, y: s.lastY };
        end();
        if (commit) opts.current.onCommitEdge(plan, commit, at);
      }
    } catch (error) {
      console.error("Timeline drop failed:", error);
      end();
    }
  }, [end]);

  const release = useCallback(
    (freedBy: "watchdog" | "next-touch") => {
      const s = session.current;
      if (!s) return;
      const plan = s.plan;
      reportException(new Error("A timeline drag was never released"), {
        freed_by: freedBy,
        drag_origin: s.origin,
        drag_moves: s.moves,
        drag_moves_on_node: s.movesOnNode,
        drag_node_held: s.node !== null,
        drag_node_connected: s.node?.isConnected ?? false,
        drag_silent_ms: Date.now() - s.lastMoveAt,
        drag_shared_boundary: plan.kind === "edge" && plan.partner !== null,
        drag_solo: plan.kind === "edge" && plan.solo,
        drag_join: plan.kind === "join",
        drag_edge: plan.kind === "edge" ? plan.edge : null,
        drag_last_y: s.lastY,
        viewport_height: typeof window === "undefined" ? 0 : window.innerHeight,
        touch_points: typeof navigator === "undefined" ? 0 : navigator.maxTouchPoints,
      });
      end();
    },
    [end],
  );

  const move = useCallback(
    (x: number, y: number, target: EventTarget | null) => {
      const s = session.current;
      if (!s) return;
      s.lastX = x;
      s.lastY = y;
      s.moves += 1;
      if (s.node && target instanceof Node && s.node.contains(target)) s.movesOnNode += 1;
      s.lastMoveAt = Date.now();
      if (s.frame === null) s.frame = raf(apply);
    },
    [apply],
  );

  /** Begins a drag at the pointer; listens on the document until the release. */
  const begin = useCallback(
    (start: Start, origin: "mouse" | "touch", x: number, y: number, node: HTMLElement | null) => {
      if (session.current) return;
      const { ctx, drawn, lanes } = opts.current.begin();
      const plan = start.kind === "edge" ? planEdgeDrag(start.press, ctx, drawn) : planJoinDrag(start.join, drawn);
      if (!plan) return;
      const s: Session = {
        plan,
        ctx,
        lanes,
        origin,
        node,
        startY: y,
        lastX: x,
        lastY: y,
        moves: 0,
        movesOnNode: 0,
        lastMoveAt: Date.now(),
        lastOffset: 0,
        lastMinute: 0,
        frame: null,
      };
      session.current = s;
      const time = timeOf(s, pointerOf(s));
      s.lastMinute = Math.floor(time / 60_000);
      show(s, time);

      const doc = document;
      const cleanups: (() => void)[] = [];
      const on = <K extends keyof DocumentEventMap>(type: K, fn: (e: DocumentEventMap[K]) => void, o?: AddEventListenerOptions) => {
        doc.addEventListener(type, fn as EventListener, o);
        cleanups.push(() => doc.removeEventListener(type, fn as EventListener, o));
      };
      if (origin === "mouse") {
        on("mousemove", (e) => {
          // the button came up before these listeners were in place
          if (e.buttons === 0) {
            drop();
            return;
          }
          move(e.clientX, e.clientY, e.target);
        });
        on("mouseup", (e) => {
          move(e.clientX, e.clientY, e.target);
          drop();
        });
      } else {
        on(
          "touchmove",
          (e) => {
            e.preventDefault(); // the page stays put under the finger
            const t = e.touches[0];
            if (t) move(t.clientX, t.clientY, e.target);
          },
          { passive: false },
        );
        on("touchend", (e) => {
          const t = e.changedTouches[0];
          if (t) move(t.clientX, t.clientY, e.target);
          drop();
        });
        on("touchcancel", () => end());
      }
      on(
        "touchstart",
        () => {
          if (session.current && Date.now() - session.current.lastMoveAt > dragTiming.staleTouchMs) release("next-touch");
        },
        { capture: true },
      );
      const watchdog = setInterval(() => {
        const cur = session.current;
        if (cur && Date.now() - cur.lastMoveAt >= dragTiming.silenceMs) release("watchdog");
      }, dragTiming.watchdogMs);
      cleanups.push(() => clearInterval(watchdog));
      detach.current = () => cleanups.forEach((c) => c());
    },
    // timeOf and pointerOf only read the session
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [drop, end, move, release, show],
  );

  useEffect(() => end, [end]);

  const touchTimers = useRef<ReturnType<typeof setTimeout>[]>([]);
  const clearTouch = () => {
    touchTimers.current.forEach(clearTimeout);
    touchTimers.current = [];
  };

  /** Pointer handlers for a handle element. */
  const handleProps = useCallback(
    (key: string, start: Start) => ({
      onMouseDown(e: MouseEvent<HTMLElement>) {
        if (e.button !== 0) return;
        if (performance.now() - lastTouchAt < dragTiming.emulatedMouseMs) return;
        e.preventDefault();
        e.stopPropagation();
        begin(start, "mouse", e.clientX, e.clientY, e.currentTarget);
      },
      onTouchStart(e: ReactTouchEvent<HTMLElement>) {
        lastTouchAt = performance.now();
        const t = e.touches[0];
        if (!t || session.current) return;
        const node = e.currentTarget;
        const from = { x: t.clientX, y: t.clientY };
        let last = from;
        clearTouch();
        setPressed({ key, pulsing: false });
        const onMove = (ev: TouchEvent) => {
          const m = ev.touches[0];
          if (!m) return;
          last = { x: m.clientX, y: m.clientY };
          if (Math.abs(last.x - from.x) > dragTiming.touchCancelPx || Math.abs(last.y - from.y) > dragTiming.touchCancelPx) {
            stop(); // a scroll, not a drag
          }
        };
        const stop = () => {
          clearTouch();
          setPressed(null);
          node.removeEventListener("touchmove", onMove);
          node.removeEventListener("touchend", stop);
        };
        node.addEventListener("touchmove", onMove, { passive: true });
        node.addEventListener("touchend", stop);
        touchTimers.current.push(
          setTimeout(() => setPressed({ key, pulsing: true }), dragTiming.touchFeedbackMs),
          setTimeout(() => {
            stop();
            haptics.medium();
            begin(start, "touch", last.x, last.y, node);
          }, dragTiming.touchHoldMs),
        );
      },
    }),
    [begin],
  );

  return { view, pressed, handleProps, dragging: view !== null };
}

export type TimelineDrag = ReturnType<typeof useTimelineDrag>;
