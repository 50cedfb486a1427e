// Named events between the shell and the pages. The shell sends an event to
// one window by label or to all; a listener hears events for its target
// window (or every event when it names no target).
import { bridge, invoke } from "./bridge";

export interface ShellEvent<T> {
  /** The event name. */
  event: string;
  /** The listener's id. */
  id: number;
  payload: T;
}

export type EventHandler<T> = (event: ShellEvent<T>) => void;
export type UnlistenFn = () => void;

export interface ListenOptions {
  /** Only events sent to this window label (and events sent to all). */
  target?: string;
}

/** Listens for an event; the promise gives the function that stops listening. */
export async function listen<T>(event: string, handler: EventHandler<T>, options: ListenOptions = {}): Promise<UnlistenFn> {
  const b = bridge();
  if (!b) throw "not running inside the desktop shell";
  const handlerId = b.callback((message) => handler(message as ShellEvent<T>));
  let eventId: number;
  try {
    eventId = await invoke<number>("plugin:event|listen", { event, target: options.target ?? null, handler: handlerId });
  } catch (error) {
    b.uncallback(handlerId);
    throw error;
  }
  let done = false;
  return () => {
    if (done) return;
    done = true;
    b.uncallback(handlerId);
    invoke("plugin:event|unlisten", { event, eventId }).catch(() => {});
  };
}

/** Like `listen`, but stops after the first event. */
export async function once<T>(event: string, handler: EventHandler<T>, options: ListenOptions = {}): Promise<UnlistenFn> {
  let unlisten: UnlistenFn | undefined;
  let fired = false;
  unlisten = await listen<T>(
    event,
    (e) => {
      if (fired) return;
      fired = true;
      unlisten?.();
      handler(e);
    },
    options,
  );
  if (fired) unlisten();
  return unlisten;
}

/** Sends an event to every window. */
export function emit(event: string, payload?: unknown): Promise<void> {
  return invoke("plugin:event|emit", { event, payload: payload ?? null });
}

/** Sends an event to the window with this label. */
export function emitTo(target: string, event: string, payload?: unknown): Promise<void> {
  return invoke("plugin:event|emit_to", { target, event, payload: payload ?? null });
}
