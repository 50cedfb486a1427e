// Windows by label. Every operation names its target window; positions and
// sizes are logical pixels.
import { bridge, errorText, invoke } from "./bridge";
import { listen, type UnlistenFn } from "./events";

export interface Position {
  x: number;
  y: number;
}
export interface Size {
  width: number;
  height: number;
}
export interface Monitor {
  name: string | null;
  position: Position;
  size: Size;
  workArea: { position: Position; size: Size };
  scaleFactor: number;
}
export type Theme = "light" | "dark";
export type ResizeDirection =
  | "East"
  | "North"
  | "NorthEast"
  | "NorthWest"
  | "South"
  | "SouthEast"
  | "SouthWest"
  | "West";

/** Events the shell sends about a window (to that window's label). */
export const WindowEvents = {
  closeRequested: "quenlo://close-requested",
  moved: "quenlo://moved",
  resized: "quenlo://resized",
  focus: "quenlo://focus",
  destroyed: "quenlo://destroyed",
} as const;

/** Elements with this attribute (any value but "false") drag the window. */
export const DRAG_REGION_ATTRIBUTE = "data-quenlo-drag-region";

export interface CloseRequestedEvent {
  readonly label: string;
  /** Keeps the window open. */
  preventDefault(): void;
  readonly defaultPrevented: boolean;
}
export type CloseRequestedHandler = (event: CloseRequestedEvent) => void | Promise<void>;

/** Options of a new window; `url` is relative to the app origin ("floating-panel.html"). */
export interface WindowOptions {
  url?: string;
  title?: string;
  width?: number;
  height?: number;
  minWidth?: number;
  minHeight?: number;
  maxWidth?: number;
  maxHeight?: number;
  x?: number;
  y?: number;
  center?: boolean;
  resizable?: boolean;
  maximizable?: boolean;
  decorations?: boolean;
  transparent?: boolean;
  alwaysOnTop?: boolean;
  skipTaskbar?: boolean;
  focus?: boolean;
  visible?: boolean;
  shadow?: boolean;
}

export type CreateWindowOutcome = { ok: true; window: WindowHandle } | { ok: false; error: string };

// Close handlers of this page, by window label: one shell listener per label,
// and the window is destroyed only when no handler kept it.
const closeHandlers = new Map<string, { handlers: Set<CloseRequestedHandler>; unlisten: Promise<UnlistenFn> }>();

async function runCloseHandlers(label: string): Promise<void> {
  const entry = closeHandlers.get(label);
  if (!entry) return;
  let prevented = false;
  const event: CloseRequestedEvent = {
    label,
    preventDefault: () => {
      prevented = true;
    },
    get defaultPrevented() {
      return prevented;
    },
  };
  for (const handler of [...entry.handlers]) {
    try {
      await handler(event);
    } catch {
      // A failing handler does not keep the window.
    }
  }
  if (!prevented) await invoke("plugin:window|destroy", { label }).catch(reportWindowFailure(`destroy ${label}`));
}

export class WindowHandle {
  constructor(readonly label: string) {}

  private call<T = void>(command: string, args: Record<string, unknown> = {}): Promise<T> {
    return invoke<T>(`plugin:window|${command}`, { label: this.label, ...args });
  }

  show() {
    return this.call("show");
  }
  hide() {
    return this.call("hide");
  }
  unminimize() {
    return this.call("unminimize");
  }
  setFocus() {
    return this.call("set_focus");
  }
  /** The window frame's theme; null follows the system. Page colours are untouched. */
  setTheme(theme: Theme | null) {
    return this.call("set_theme", { value: theme });
  }
  setAlwaysOnTop(alwaysOnTop: boolean) {
    return this.call("set_always_on_top", { value: alwaysOnTop });
  }
  setPosition(position: Position) {
    return this.call("set_position", { value: position });
  }
  setSize(size: Size) {
    return this.call("set_size", { value: size });
  }
  setFullscreen(fullscreen: boolean) {
    return this.call("set_fullscreen", { value: fullscreen });
  }
  outerPosition() {
    return this.call<Position>("outer_position");
  }
  outerSize() {
    return this.call<Size>("outer_size");
  }
  scaleFactor() {
    return this.call<number>("scale_factor");
  }
  startDragging() {
    return this.call("start_dragging");
  }
  startResizeDragging(direction: ResizeDirection) {
    return this.call("start_resize_dragging", { value: direction });
  }
  toggleMaximize() {
    return this.call("internal_toggle_maximize");
  }
  /** Asks the window to close: its close-requested handlers may keep it. */
  close() {
    return this.call("close");
  }
  /** Closes the window at once, without a close request. */
  destroy() {
    return this.call("destroy");
  }

  /** Listens for an event sent to this window. */
  listen<T>(event: string, handler: (payload: T) => void): Promise<UnlistenFn> {
    return listen<T>(event, (e) => handler(e.payload), { target: this.label });
  }

  /** A close request of this window (title-bar button, `close()`); `preventDefault` keeps it open. */
  async onCloseRequested(handler: CloseRequestedHandler): Promise<UnlistenFn> {
    let entry = closeHandlers.get(this.label);
    if (!entry) {
      const label = this.label;
      const handlers = new Set<CloseRequestedHandler>();
      const unlisten = listen(WindowEvents.closeRequested, () => void runCloseHandlers(label), { target: label });
      entry = { handlers, unlisten };
      closeHandlers.set(label, entry);
      unlisten.catch(() => {
        if (closeHandlers.get(label) === entry) closeHandlers.delete(label);
      });
    }
    entry.handlers.add(handler);
    const mine = entry;
    await mine.unlisten;
    return () => {
      mine.handlers.delete(handler);
      if (mine.handlers.size === 0 && closeHandlers.get(this.label) === mine) {
        closeHandlers.delete(this.label);
        mine.unlisten.then((stop) => stop()).catch(() => {});
      }
    };
  }

  onMoved(handler: (position: Position) => void) {
    return this.listen<Position>(WindowEvents.moved, handler);
  }
  onResized(handler: (size: Size) => void) {
    return this.listen<Size>(WindowEvents.resized, handler);
  }
  onFocusChanged(handler: (focused: boolean) => void) {
    return this.listen<boolean>(WindowEvents.focus, handler);
  }
}

/** The window of this page ("main" outside the shell, where calls reject). */
export function getCurrentWindow(): WindowHandle {
  return new WindowHandle(bridge()?.label ?? "main");
}

/** The labels of every open window, in creation order. */
export async function getAllWindows(): Promise<WindowHandle[]> {
  const labels = await invoke<string[] | null>("plugin:window|get_all_windows");
  return (Array.isArray(labels) ? labels : []).map((label) => new WindowHandle(label));
}

/** The window with this label, or null when none is open. */
export async function getWindow(label: string): Promise<WindowHandle | null> {
  const all = await getAllWindows();
  return all.find((w) => w.label === label) ?? null;
}

export function availableMonitors(): Promise<Monitor[]> {
  return invoke<Monitor[]>("plugin:window|available_monitors");
}

/** Opens a new window; answers once it exists, or with the shell's error text. */
export async function createWindow(label: string, options: WindowOptions = {}): Promise<CreateWindowOutcome> {
  try {
    await invoke("plugin:webview|create_webview_window", { options: { ...options, label } });
    return { ok: true, window: new WindowHandle(label) };
  } catch (error) {
    return { ok: false, error: errorText(error) };
  }
}

/**
 * The catch handler of a window operation whose failure the page rides over: the failure still goes to
 * the console with what failed, so a window that will not move or show is never a silent mystery.
 */
export function reportWindowFailure(what: string): (error: unknown) => void {
  return (error) => console.warn(`Window operation failed: ${what}: ${errorText(error)}`);
}

/** True when the element (or an ancestor) carries the drag-region attribute, not set to "false". */
export function isDragRegion(element: Element | null): boolean {
  const region = element?.closest(`[${DRAG_REGION_ATTRIBUTE}]`);
  return !!region && region.getAttribute(DRAG_REGION_ATTRIBUTE) !== "false";
}

/**
 * Makes drag regions of the document move the window (single press) and
 * maximise or restore it (double press). Returns the function that stops it.
 */
export function installDragRegions(doc: Document = document): () => void {
  const onMouseDown = (e: MouseEvent) => {
    if (e.button !== 0 || !isDragRegion(e.target as Element | null)) return;
    const win = getCurrentWindow();
    if (e.detail === 2) void win.toggleMaximize().catch(reportWindowFailure(`toggle maximize of ${win.label}`));
    else if (e.detail === 1) void win.startDragging().catch(reportWindowFailure(`start dragging ${win.label}`));
  };
  doc.addEventListener("mousedown", onMouseDown);
  return () => doc.removeEventListener("mousedown", onMouseDown);
}
