// The full screen's two panes side by side and the gestures between them: a swipe or mouse drag that is
// decided horizontal after 10 px, the strip's offset while dragging (a third of the speed past the
// ends), the pane a release lands on, the sideways wheel bursts and the keys that may switch panes.

export type FullscreenPane = "tracking" | "history";

export const GESTURE_DECIDE_PX = 10;
export const SWITCH_FRACTION = 0.25;
export const WHEEL_SETTLE_MS = 150;
export const WHEEL_SWITCH = 80;

/** Undecided (null) until a move passes 10 px on either axis; then horizontal when wider than tall. */
export function decideGesture(dx: number, dy: number): "horizontal" | "vertical" | null {
  if (Math.abs(dx) <= GESTURE_DECIDE_PX && Math.abs(dy) <= GESTURE_DECIDE_PX) return null;
  return Math.abs(dx) > Math.abs(dy) ? "horizontal" : "vertical";
}

/** The strip's offset in px while dragging by dx from the pane; past either end a third of the move. */
export function dragOffset(pane: FullscreenPane, dx: number, width: number): number {
  const offset = (pane === "tracking" ? 0 : -width) + dx;
  if (offset > 0) return offset / 3;
  if (offset < -width) return -width + (offset + width) / 3;
  return offset;
}

/** The pane a drag of dx lands on when released. */
export function releasePane(pane: FullscreenPane, dx: number, width: number): FullscreenPane {
  if (pane === "tracking" && dx < -SWITCH_FRACTION * width) return "history";
  if (pane === "history" && dx > SWITCH_FRACTION * width) return "tracking";
  return pane;
}

/** The sideways part of a wheel event: its horizontal delta when larger, or the vertical one with Shift. */
export function sidewaysDelta(event: { deltaX: number; deltaY: number; shiftKey: boolean }): number {
  if (Math.abs(event.deltaX) > Math.abs(event.deltaY)) return event.deltaX;
  if (event.shiftKey) return event.deltaY;
  return 0;
}

/** The pane a settled wheel burst of `sum` leads to. */
export function wheelPane(pane: FullscreenPane, sum: number): FullscreenPane {
  if (pane === "tracking" && sum > WHEEL_SWITCH) return "history";
  if (pane === "history" && sum < -WHEEL_SWITCH) return "tracking";
  return pane;
}

/**
 * Adds up sideways wheel deltas and, 150 ms after the last one, hands the sum over and starts again.
 * `schedule` is setTimeout-like (tests drive it).
 */
export function wheelAccumulator(
  onSettled: (sum: number) => void,
  schedule: (fn: () => void, ms: number) => unknown = setTimeout,
  cancel: (handle: unknown) => void = (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
) {
  let sum = 0;
  let timer: unknown = null;
  return {
    add(delta: number) {
      if (delta === 0) return;
      sum += delta;
      if (timer !== null) cancel(timer);
      timer = schedule(() => {
        timer = null;
        const total = sum;
        sum = 0;
        onSettled(total);
      }, WHEEL_SETTLE_MS);
    },
    stop() {
      if (timer !== null) cancel(timer);
      timer = null;
      sum = 0;
    },
  };
}

const TEXT_INPUTS = new Set(["text", "search", "email", "password", "number", "tel", "url", "date", "time", "datetime-local", "month", "week"]);
const OPEN_LAYERS = '[role="dialog"], [role="alertdialog"], [role="menu"], [role="listbox"]';

/** Whether the full screen's keys apply: the focus is in no field, dialog, menu or list, and none is open. */
export function fullscreenKeysApply(target: EventTarget | null, doc: Document = document): boolean {
  const el = target instanceof Element ? target : null;
  if (el) {
    if (el instanceof HTMLTextAreaElement || el instanceof HTMLSelectElement) return false;
    if (el instanceof HTMLInputElement && TEXT_INPUTS.has(el.type)) return false;
    if (el.closest('[contenteditable=""], [contenteditable="true"]')) return false;
    if (el.closest(OPEN_LAYERS)) return false;
  }
  return doc.querySelector(OPEN_LAYERS) === null;
}
