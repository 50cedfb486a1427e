"use client";
// The panel's own window: a pane grows it down, or up keeping its bottom edge when the screen ends
// below; closing the pane brings it back. Every size and position change goes through one queue, so an
// upward growth's move and resize never interleave with a collapse. Beside it the window's drags and
// resizes by the page's own regions, its moves and widths kept, its rescue onto a monitor and the
// collapse when it loses the focus.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { getCurrentWindow, isDesktopShell, isDragRegion, reportWindowFailure, type Size } from "@/foundation/shell";
import {
  growth,
  panelInset,
  panelWidth,
  rescuePanelPosition,
  roundPanelCorners,
  rowsHeight,
  savePanelPosition,
  savePanelWidth,
  serialRunner,
} from "@/tracking/desktop";

const SETTLE_MS = 200;
const SCREEN_CHECK_MS = 2000;
const RESIZE_MARK_MS = 5000;
const EDGE_PX = 6;
const SIZE_TOLERANCE_PX = 2;
/** A press that moves farther than this before its release drags the window. */
export const DRAG_SLOP_PX = 4;

export type Direction = "down" | "up";

function screenArea() {
  const s = screen as Screen & { availTop?: number };
  return { availTop: s.availTop, availHeight: s.availHeight };
}

const report = reportWindowFailure;

export interface PanelWindow {
  expanded: boolean;
  direction: Direction;
  /** Grows the window to a pane of this window height (or refits an open one). */
  expand(height: number): void;
  /** Follows a changed pane height while expanded. */
  refit(height: number): void;
  /** Back to the single row. */
  collapse(): void;
  /** Starts a window drag from a press (closing the pane first when one is open). */
  beginDrag(): void;
  /** Called when the window loses the focus outside a drag or resize. */
  onBlurOutsideDrag(handler: () => void): void;
}

export function usePanelWindow(): PanelWindow {
  const shell = isDesktopShell();
  const run = useMemo(() => serialRunner(), []);
  const [expanded, setExpanded] = useState(false);
  const [direction, setDirection] = useState<Direction>("down");
  const state = useRef({ expanded: false, direction: "down" as Direction, asked: rowsHeight(1), buttonDown: false, dragging: false, resizing: false });
  const blurHandler = useRef<() => void>(() => {});

  const win = useMemo(() => getCurrentWindow(), []);

  const setSize = useCallback(
    async (height: number) => {
      const want: Size = { width: panelWidth(), height };
      state.current.asked = height;
      await win.setSize(want).catch(report("resize the floating panel"));
      const got = await win.outerSize().catch(report("read the floating panel's size"));
      if (got && (Math.abs(got.width - want.width) > SIZE_TOLERANCE_PX || Math.abs(got.height - want.height) > SIZE_TOLERANCE_PX)) {
        await win.setSize(want).catch(report("resize the floating panel again"));
      }
      roundPanelCorners();
    },
    [win],
  );

  const position = useCallback(
    async () => (await win.outerPosition().catch(report("read the floating panel's position"))) ?? { x: window.screenX, y: window.screenY },
    [win],
  );
  const currentHeight = useCallback(
    async () => (await win.outerSize().catch(report("read the floating panel's size")))?.height ?? state.current.asked,
    [win],
  );

  const markDirection = (d: Direction) => {
    state.current.direction = d;
    setDirection(d);
  };

  const refit = useCallback(
    (height: number) => {
      if (!shell || !state.current.expanded || height === state.current.asked) return;
      if (state.current.direction === "down") {
        void run(() => setSize(height));
        return;
      }
      void run(async () => {
        if (!state.current.expanded || state.current.direction !== "up") return;
        const at = await position();
        const current = await currentHeight();
        const y = Math.max(screenArea().availTop ?? 0, at.y + current - height);
        if (height > current) {
          await win.setPosition({ x: at.x, y }).catch(report("move the floating panel"));
          await setSize(height);
        } else {
          await setSize(height);
          await win.setPosition({ x: at.x, y }).catch(report("move the floating panel"));
        }
      });
    },
    [shell, run, setSize, position, currentHeight, win],
  );

  const expand = useCallback(
    (height: number) => {
      if (state.current.expanded) return refit(height);
      // Marked first: the moves this causes are not stored.
      state.current.expanded = true;
      setExpanded(true);
      if (!shell) return;
      void run(async () => {
        const at = await position();
        const g = growth(at.y, height, rowsHeight(1), screenArea());
        markDirection(g.direction);
        if (g.direction === "up") await win.setPosition({ x: at.x, y: g.y }).catch(report("move the floating panel"));
        await setSize(height);
      });
    },
    [shell, run, position, setSize, refit, win],
  );

  const collapse = useCallback(() => {
    if (!state.current.expanded) return;
    const wasUp = state.current.direction === "up";
    if (shell) {
      void run(async () => {
        const collapsed = rowsHeight(1);
        if (wasUp) {
          const at = await position();
          const current = await currentHeight();
          await setSize(collapsed);
          await win.setPosition({ x: at.x, y: at.y + current - collapsed }).catch(report("move the floating panel"));
        } else {
          await setSize(collapsed);
        }
      });
    }
    state.current.expanded = false;
    setExpanded(false);
    markDirection("down");
  }, [shell, run, position, currentHeight, setSize, win]);

  const beginDrag = useCallback(() => {
    state.current.dragging = true;
    if (!shell) return;
    if (state.current.expanded) {
      collapse();
      void run(async () => {
        if (state.current.buttonDown) await win.startDragging().catch(report("drag the floating panel"));
      });
    } else {
      void win.startDragging().catch(report("drag the floating panel"));
    }
  }, [shell, collapse, run, win]);

  // Presses: drag regions move the window (a double press is swallowed), the side strips resize it.
  useEffect(() => {
    const onDown = (e: MouseEvent) => {
      if (e.button !== 0) return;
      state.current.buttonDown = true;
      const x = e.clientX;
      const edge = x <= EDGE_PX ? "West" : x >= window.innerWidth - EDGE_PX ? "East" : null;
      if (edge) {
        e.preventDefault();
        state.current.resizing = true;
        setTimeout(() => (state.current.resizing = false), RESIZE_MARK_MS);
        if (shell) void win.startResizeDragging(edge).catch(report("resize the floating panel by its edge"));
        return;
      }
      if (!isDragRegion(e.target as Element | null)) return;
      if (e.detail >= 2) {
        e.preventDefault();
        return;
      }
      if (e.detail !== 1) return;
      if (state.current.expanded) {
        e.preventDefault();
        e.stopPropagation();
      }
      beginDrag();
    };
    const onUp = () => {
      state.current.buttonDown = false;
      state.current.dragging = false;
      state.current.resizing = false;
    };
    document.addEventListener("mousedown", onDown, true);
    window.addEventListener("mouseup", onUp, true);
    return () => {
      document.removeEventListener("mousedown", onDown, true);
      window.removeEventListener("mouseup", onUp, true);
    };
  }, [shell, win, beginDrag]);

  // The window's own events: moves and widths kept, a pane closed when the focus goes elsewhere.
  useEffect(() => {
    if (!shell) return;
    let moved: ReturnType<typeof setTimeout> | null = null;
    let resized: ReturnType<typeof setTimeout> | null = null;
    const stops: Promise<() => void>[] = [];
    stops.push(
      win.onMoved(() => {
        if (state.current.expanded) return;
        if (moved) clearTimeout(moved);
        moved = setTimeout(() => {
          void run(async () => {
            if (state.current.expanded) return;
            await rescuePanelPosition();
            const at = await win.outerPosition().catch(report("read the floating panel's position"));
            if (at && !state.current.expanded) savePanelPosition(at.x, at.y);
          });
        }, SETTLE_MS);
      }),
    );
    stops.push(
      win.onResized(() => {
        if (resized) clearTimeout(resized);
        resized = setTimeout(() => {
          void win
            .outerSize()
            .then((size) => savePanelWidth(size.width - 2 * panelInset()))
            .catch(report("read the floating panel's size"));
        }, SETTLE_MS);
      }),
    );
    stops.push(
      win.onFocusChanged((focused) => {
        if (focused) {
          void rescuePanelPosition();
          return;
        }
        // A drag or a resize (whose release may land on another window) keeps the pane open.
        const during = state.current.dragging || state.current.resizing;
        state.current.buttonDown = false;
        state.current.dragging = false;
        if (!during) blurHandler.current();
      }),
    );
    return () => {
      if (moved) clearTimeout(moved);
      if (resized) clearTimeout(resized);
      for (const stop of stops) void stop.then((fn) => fn()).catch(() => {});
    };
  }, [shell, win, run]);

  // The screen: checked at mount, every 2 s when its size changed, and on focus (above).
  useEffect(() => {
    if (!shell) return;
    const read = () => `${screen.width}x${screen.height}/${screen.availWidth}x${screen.availHeight}`;
    let last = read();
    void rescuePanelPosition();
    const timer = setInterval(() => {
      const now = read();
      if (now === last) return;
      last = now;
      void rescuePanelPosition();
    }, SCREEN_CHECK_MS);
    return () => clearInterval(timer);
  }, [shell]);

  const onBlurOutsideDrag = useCallback((handler: () => void) => {
    blurHandler.current = handler;
  }, []);

  return { expanded, direction, expand, refit, collapse, beginDrag, onBlurOutsideDrag };
}
