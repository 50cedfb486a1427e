"use client";
// The track page's full screen: a layer over the whole window with two panes side by side, the activity
// view ("tracking") and the history, between which the user swipes, drags, scrolls sideways or presses
// the arrow keys. It marks the document (the band hides, the grid fills the height) and keeps the screen
// awake where the web view allows it.
import { useCallback, useEffect, useRef, useState, type MouseEvent as ReactMouseEvent, type ReactNode, type TouchEvent as ReactTouchEvent } from "react";
import { Minimize2 } from "lucide-react";
import { cn } from "@/foundation/cn";
import { ROOT_FULLSCREEN_ATTRIBUTE } from "@/foundation/desktopShell";
import {
  decideGesture,
  dragOffset,
  fullscreenKeysApply,
  releasePane,
  sidewaysDelta,
  wheelAccumulator,
  wheelPane,
  type FullscreenPane,
} from "./gestures";


interface WakeLockLike {
  released?: boolean;
  release(): Promise<void>;
  addEventListener?(type: "release", listener: () => void): void;
}

/** Holds a screen wake lock while mounted, asking again when the page comes back into view. */
function useScreenWakeLock() {
  useEffect(() => {
    const wake = (navigator as Navigator & { wakeLock?: { request(type: "screen"): Promise<WakeLockLike> } }).wakeLock;
    if (!wake) return;
    let lock: WakeLockLike | null = null;
    let ended = false;
    const ask = () => {
      if (lock || document.visibilityState !== "visible") return;
      wake
        .request("screen")
        .then((held) => {
          if (ended) return void held.release().catch(() => {});
          lock = held;
          held.addEventListener?.("release", () => {
            if (lock === held) lock = null;
          });
        })
        .catch(() => {});
    };
    ask();
    document.addEventListener("visibilitychange", ask);
    return () => {
      ended = true;
      document.removeEventListener("visibilitychange", ask);
      void lock?.release().catch(() => {});
      lock = null;
    };
  }, []);
}

interface Gesture {
  x: number;
  y: number;
  mouse: boolean;
  decided: "horizontal" | "vertical" | null;
  dragging: boolean;
}

export interface FullscreenOverlayProps {
  pane: FullscreenPane;
  onPane(pane: FullscreenPane): void;
  /** The exit button: leaves the mode (to "/history" from the history pane, decided by the page). */
  onExit(): void;
  /** Escape leaves the mode. */
  onLeave(): void;
  tracking: ReactNode;
  history: ReactNode;
}

export function FullscreenOverlay({ pane, onPane, onExit, onLeave, tracking, history }: FullscreenOverlayProps) {
  useScreenWakeLock();
  useEffect(() => {
    const root = document.documentElement;
    root.setAttribute(ROOT_FULLSCREEN_ATTRIBUTE, "true");
    return () => root.removeAttribute(ROOT_FULLSCREEN_ATTRIBUTE);
  }, []);

  const latest = useRef({ pane, onPane, onLeave });
  latest.current = { pane, onPane, onLeave };

  // Keys: Escape leaves, the arrows switch panes; never while typing or while a dialog or menu is open.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.defaultPrevented || !fullscreenKeysApply(e.target)) return;
      if (e.key === "Escape") latest.current.onLeave();
      else if (e.key === "ArrowLeft") latest.current.onPane("tracking");
      else if (e.key === "ArrowRight") latest.current.onPane("history");
      else return;
      e.preventDefault();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const strip = useRef<HTMLDivElement | null>(null);
  const [drag, setDrag] = useState<number | null>(null);
  const gesture = useRef<Gesture | null>(null);
  const swallowClick = useRef(false);
  const width = () => strip.current?.parentElement?.clientWidth || window.innerWidth;

  const press = (x: number, y: number, mouse: boolean) => {
    gesture.current = { x, y, mouse, decided: null, dragging: false };
  };
  const move = (x: number, y: number): boolean => {
    const g = gesture.current;
    if (!g) return false;
    const dx = x - g.x;
    g.decided ??= decideGesture(dx, y - g.y);
    if (g.decided !== "horizontal") return false;
    g.dragging = true;
    setDrag(dragOffset(latest.current.pane, dx, width()));
    return true;
  };
  const release = (x: number) => {
    const g = gesture.current;
    gesture.current = null;
    if (!g?.dragging) return;
    if (g.mouse) swallowClick.current = true;
    setDrag(null);
    latest.current.onPane(releasePane(latest.current.pane, x - g.x, width()));
  };

  // A mouse drag goes on outside the overlay's elements until the button comes up.
  useEffect(() => {
    const onMove = (e: MouseEvent) => {
      if (gesture.current?.mouse && move(e.clientX, e.clientY)) e.preventDefault();
    };
    const onUp = (e: MouseEvent) => {
      if (gesture.current?.mouse) release(e.clientX);
    };
    window.addEventListener("mousemove", onMove);
    window.addEventListener("mouseup", onUp);
    return () => {
      window.removeEventListener("mousemove", onMove);
      window.removeEventListener("mouseup", onUp);
    };
    // `move` and `release` read only refs.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const wheel = useRef<ReturnType<typeof wheelAccumulator> | null>(null);
  useEffect(() => {
    wheel.current = wheelAccumulator((sum) => latest.current.onPane(wheelPane(latest.current.pane, sum)));
    const node = strip.current;
    const onWheel = (e: WheelEvent) => wheel.current?.add(sidewaysDelta(e));
    node?.addEventListener("wheel", onWheel, { passive: true });
    return () => {
      node?.removeEventListener("wheel", onWheel);
      wheel.current?.stop();
    };
  }, []);

  const onTouchStart = (e: ReactTouchEvent) => {
    const t = e.touches[0];
    if (t && e.touches.length === 1) press(t.clientX, t.clientY, false);
  };
  const onTouchMove = (e: ReactTouchEvent) => {
    const t = e.touches[0];
    if (t) move(t.clientX, t.clientY);
  };
  const onTouchEnd = (e: ReactTouchEvent) => release(e.changedTouches[0]?.clientX ?? 0);
  const onMouseDown = (e: ReactMouseEvent) => {
    if (e.button === 0) press(e.clientX, e.clientY, true);
  };
  const onClickCapture = useCallback((e: ReactMouseEvent) => {
    if (!swallowClick.current) return;
    swallowClick.current = false;
    e.stopPropagation();
    e.preventDefault();
  }, []);

  const offset = drag ?? null;
  return (
    <div role="region" aria-label="Fullscreen" className="fixed inset-0 z-40 overflow-hidden bg-background" data-testid="fullscreen-overlay">
      <div
        ref={strip}
        data-pane={pane}
        className={cn("flex h-full w-[200%]", offset === null && "transition-transform duration-300 ease-out")}
        style={{ transform: offset === null ? `translateX(${pane === "tracking" ? "0%" : "-50%"})` : `translateX(${offset}px)` }}
        onTouchStart={onTouchStart}
        onTouchMove={onTouchMove}
        onTouchEnd={onTouchEnd}
        onTouchCancel={onTouchEnd}
        onMouseDown={onMouseDown}
        onClickCapture={onClickCapture}
      >
        <div data-scroll-container="true" aria-hidden={pane !== "tracking"} className="h-full w-1/2 overflow-y-auto overscroll-contain">
          {tracking}
        </div>
        <div data-scroll-container="true" aria-hidden={pane !== "history"} className="h-full w-1/2 overflow-y-auto overscroll-contain">
          {history}
        </div>
      </div>
      <button
        type="button"
        title="Exit fullscreen"
        aria-label="Exit fullscreen"
        onClick={onExit}
        className="fixed right-3 top-3 z-50 flex size-9 items-center justify-center rounded-full bg-muted/80 text-muted-foreground shadow hover:text-foreground"
      >
        <Minimize2 aria-hidden className="size-4" />
      </button>
      <div className="fixed inset-x-0 bottom-3 z-50 flex justify-center gap-2">
        {(["tracking", "history"] as const).map((p) => (
          <button
            key={p}
            type="button"
            aria-label={p === "tracking" ? "Show tracking" : "Show history"}
            disabled={pane === p}
            onClick={() => onPane(p)}
            className={cn("size-2.5 rounded-full border border-foreground/40", pane === p ? "bg-foreground/70" : "bg-transparent hover:bg-foreground/20")}
          />
        ))}
      </div>
    </div>
  );
}
