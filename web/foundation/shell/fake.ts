// An in-memory stand-in for the shell's bridge, for unit tests. It answers
// like the shell: events with targets, windows by label with close requests,
// the save dialog and file writes, start with the session, notifications and
// the program's own commands (overridable per test).
import type { InvokeOptions, QuenloBridge } from "./bridge";

export type FakeHandler = (args: Record<string, unknown>, options?: InvokeOptions) => unknown;

export interface FakeCall {
  command: string;
  args: Record<string, unknown>;
  options?: InvokeOptions;
}

interface Listener {
  id: number;
  event: string;
  target: string | null;
  handler: number;
}

export interface FakeShell {
  /** Every call in order. */
  readonly calls: FakeCall[];
  /** Open windows by label, in creation order. */
  readonly windows: Map<string, { visible: boolean; options: Record<string, unknown> }>;
  readonly notifications: { title: string; body: string | null }[];
  readonly files: Map<string, Uint8Array>;
  autostart: boolean;
  /** What the next save dialog answers (null: cancelled). */
  saveAnswer: string | null;
  /** What message dialogs answer. */
  messageAnswer: boolean;
  /** Overrides (or adds) the answer of a command; throw a string to reject. */
  handle(command: string, handler: FakeHandler): void;
  /** The shell sends an event: to one window label, or to all when `target` is omitted. */
  emit(event: string, payload?: unknown, target?: string): void;
  /** The user asks to close a window; resolves true when it closed. */
  requestClose(label: string): Promise<boolean>;
  /** Listeners currently registered. */
  listenerCount(event?: string): number;
  uninstall(): void;
}

const OWN_COMMANDS: Record<string, unknown> = {
  open_url: null,
  set_tray_menu: null,
  set_tray_icon: null,
  tray_available: true,
  set_tray_reading: null,
  show_phase_notice: null,
  start_oauth_server: 21849,
  cancel_oauth_wait: null,
  open_oauth_webview: null,
  set_floating_panel_pref: null,
  keep_panel_above_taskbar: null,
  round_panel_corners: null,
  start_with_os_refused: false,
  request_store_review: null,
};

/** Installs the fake as `window.__QUENLO_BRIDGE__` for the page of window `label`. */
export function installFakeShell(label = "main"): FakeShell {
  const callbacks = new Map<number, (message: unknown) => void>();
  const listeners: Listener[] = [];
  const overrides = new Map<string, FakeHandler>();
  const chosen = new Set<string>();
  let nextId = 1;
  const settle = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

  const fake: FakeShell = {
    calls: [],
    windows: new Map([[label, { visible: true, options: {} }]]),
    notifications: [],
    files: new Map(),
    autostart: false,
    saveAnswer: null,
    messageAnswer: true,
    handle: (command, handler) => void overrides.set(command, handler),
    emit: (event, payload = null, target) => deliver(event, payload ?? null, target ?? null),
    requestClose: async (target) => {
      if (!fake.windows.has(target)) return false;
      const watching = listeners.some((l) => l.event === "quenlo://close-requested" && l.target === target);
      if (!watching) {
        fake.windows.delete(target);
        return true;
      }
      deliver("quenlo://close-requested", null, target);
      for (let i = 0; i < 5; i++) await settle();
      return !fake.windows.has(target);
    },
    listenerCount: (event) => listeners.filter((l) => !event || l.event === event).length,
    uninstall: () => {
      delete (window as { __QUENLO_BRIDGE__?: QuenloBridge }).__QUENLO_BRIDGE__;
    },
  };

  function deliver(event: string, payload: unknown, target: string | null) {
    for (const l of [...listeners]) {
      if (l.event !== event) continue;
      if (target !== null && l.target !== null && l.target !== target) continue;
      callbacks.get(l.handler)?.({ event, id: l.id, payload: structuredClone(payload) });
    }
  }

  function needWindow(args: Record<string, unknown>) {
    const target = String(args.label ?? "");
    const win = fake.windows.get(target);
    if (!win) throw `window \`${target}\` not found`;
    return win;
  }

  function builtIn(command: string, args: Record<string, unknown>, options?: InvokeOptions): unknown {
    const [plugin, name] = command.slice("plugin:".length).split("|");
    switch (`${plugin}|${name}`) {
      case "event|listen": {
        const id = nextId++;
        listeners.push({ id, event: String(args.event), target: (args.target as string | null) ?? null, handler: Number(args.handler) });
        return id;
      }
      case "event|unlisten": {
        const i = listeners.findIndex((l) => l.id === args.eventId);
        if (i >= 0) listeners.splice(i, 1);
        return null;
      }
      case "event|emit":
        deliver(String(args.event), args.payload ?? null, null);
        return null;
      case "event|emit_to":
        deliver(String(args.event), args.payload ?? null, String(args.target));
        return null;
      case "webview|create_webview_window": {
        const opts = (args.options ?? {}) as Record<string, unknown>;
        const target = String(opts.label ?? "");
        if (fake.windows.has(target)) throw `a window with the label \`${target}\` already exists`;
        fake.windows.set(target, { visible: opts.visible !== false, options: opts });
        return null;
      }
      case "window|get_all_windows":
        return [...fake.windows.keys()];
      case "window|show":
        needWindow(args).visible = true;
        return null;
      case "window|hide":
        needWindow(args).visible = false;
        return null;
      case "window|destroy":
        needWindow(args);
        fake.windows.delete(String(args.label));
        return null;
      case "window|close":
        void fake.requestClose(String(args.label));
        return null;
      case "window|outer_position":
        needWindow(args);
        return { x: 0, y: 0 };
      case "window|outer_size":
        needWindow(args);
        return { width: 1200, height: 800 };
      case "window|scale_factor":
        needWindow(args);
        return 1;
      case "window|available_monitors":
        return [{ name: "fake", position: { x: 0, y: 0 }, size: { width: 1920, height: 1080 }, workArea: { position: { x: 0, y: 0 }, size: { width: 1920, height: 1080 } }, scaleFactor: 1 }];
      case "dialog|save": {
        const answer = fake.saveAnswer;
        if (answer !== null) chosen.add(answer);
        return answer;
      }
      case "dialog|message":
        return fake.messageAnswer;
      case "fs|write_file": {
        const path = decodeURIComponent(options?.headers?.path ?? "");
        if (!chosen.delete(path)) throw `Writing to ${path} is not allowed: choose the file in the save dialog first`;
        fake.files.set(path, options?.body ?? new Uint8Array());
        return null;
      }
      case "autostart|enable":
        fake.autostart = true;
        return null;
      case "autostart|disable":
        fake.autostart = false;
        return null;
      case "autostart|is_enabled":
        return fake.autostart;
      case "notification|is_permission_granted":
        return true;
      case "notification|request_permission":
        return "granted";
      case "notification|notify": {
        const o = (args.options ?? {}) as { title?: string; body?: string | null };
        fake.notifications.push({ title: String(o.title ?? ""), body: o.body ?? null });
        return null;
      }
      case "app|name":
        return "Quenlo";
      case "app|version":
        return "2.17.0";
      case "app|identifier":
        return "live.quenlo.app";
    }
    if (plugin === "window") {
      needWindow(args);
      return null;
    }
    throw `Command ${command} not found`;
  }

  const bridge: QuenloBridge = Object.freeze({
    label,
    invoke: async (command: string, args: unknown = {}, options?: InvokeOptions) => {
      const a = (args ?? {}) as Record<string, unknown>;
      fake.calls.push({ command, args: a, options });
      await Promise.resolve();
      const override = overrides.get(command);
      if (override) return override(a, options);
      if (command.startsWith("plugin:")) return builtIn(command, a, options);
      if (command === "wait_for_oauth_callback") return new Promise(() => {});
      if (command in OWN_COMMANDS) return OWN_COMMANDS[command];
      throw `Command ${command} not found`;
    },
    callback: (fn: (message: unknown) => void) => {
      const id = nextId++;
      callbacks.set(id, fn);
      return id;
    },
    uncallback: (id: number) => void callbacks.delete(id),
  });

  Object.defineProperty(window, "__QUENLO_BRIDGE__", { value: bridge, configurable: true, writable: false });
  return fake;
}
