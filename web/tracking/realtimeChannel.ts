// The window's realtime connection to the service: one WebSocket while signed in, with back-off after
// every drop, a keepalive ping, and subscribers that other views register.
import { realtimeConnectAddress, reconnectDelay } from "@/foundation/api/client";

export const KEEPALIVE_MS = 30000;
export const PONG_TIMEOUT_MS = 40000;

export interface RealtimeMessage {
  type: string;
  [key: string]: unknown;
}

export interface ChannelSubscriber {
  onMessage?: (message: RealtimeMessage) => void;
  onConnect?: () => void;
}

/** The part of the browser's WebSocket the channel uses; tests pass their own class. */
export interface SocketLike {
  readonly readyState: number;
  onopen: ((ev: unknown) => void) | null;
  onmessage: ((ev: { data: unknown }) => void) | null;
  onerror: ((ev: unknown) => void) | null;
  onclose: ((ev: unknown) => void) | null;
  send(data: string): void;
  close(): void;
}

export type SocketFactory = new (url: string) => SocketLike;

const CONNECTING = 0;
const OPEN = 1;

export interface ChannelDeps {
  endpoint: () => string;
  getAccessToken: () => string | null;
  isTokenExpired: (token: string) => boolean;
  refreshToken: () => Promise<boolean>;
  socketFactory?: () => SocketFactory | undefined;
  /** Runs on every open before the connect listeners. */
  onConnect?: () => void;
  /** Runs on every open after the connect listeners. */
  afterConnect?: () => void;
  /** The window's own handling of a message, after the subscribers. */
  onMessage?: (message: RealtimeMessage) => void;
  onConnectedChange?: (connected: boolean) => void;
  now?: () => number;
}

export function createRealtimeChannel(deps: ChannelDeps) {
  const now = deps.now ?? (() => Date.now());
  const factory =
    deps.socketFactory ?? (() => (typeof WebSocket === "undefined" ? undefined : (WebSocket as unknown as SocketFactory)));
  const messageListeners = new Set<(m: RealtimeMessage) => void>();
  const connectListeners = new Set<() => void>();
  let enabled = false;
  let socket: SocketLike | null = null;
  let connecting = false;
  let connected = false;
  let attempts = 0;
  let generation = 0;
  let reconnectTimer: ReturnType<typeof setTimeout> | null = null;
  let keepaliveTimer: ReturnType<typeof setInterval> | null = null;
  let lastPong = 0;

  function setConnected(value: boolean) {
    if (connected === value) return;
    connected = value;
    deps.onConnectedChange?.(value);
  }

  function rawSend(message: RealtimeMessage): boolean {
    if (!socket || socket.readyState !== OPEN) return false;
    socket.send(JSON.stringify(message));
    return true;
  }

  function askForState() {
    rawSend({ type: "get_current_state" });
    rawSend({ type: "get_pomodoro_state" });
  }

  function stopKeepalive() {
    if (keepaliveTimer !== null) clearInterval(keepaliveTimer);
    keepaliveTimer = null;
  }

  function startKeepalive() {
    stopKeepalive();
    keepaliveTimer = setInterval(() => {
      if (!socket || socket.readyState !== OPEN) return;
      if (now() - lastPong > PONG_TIMEOUT_MS) {
        console.warn("WebSocket: No pong received, connection may be dead. Reconnecting...");
        socket.close();
        return;
      }
      rawSend({ type: "ping" });
    }, KEEPALIVE_MS);
  }

  function scheduleReconnect(g: number) {
    if (!enabled || generation !== g) return;
    if (reconnectTimer !== null) clearTimeout(reconnectTimer);
    reconnectTimer = setTimeout(() => {
      reconnectTimer = null;
      attempts += 1;
      void connect();
    }, reconnectDelay(attempts));
  }

  async function connect(): Promise<void> {
    if (!enabled || connecting) return;
    if (socket && (socket.readyState === OPEN || socket.readyState === CONNECTING)) return;
    connecting = true;
    generation += 1;
    const g = generation;
    let token = deps.getAccessToken();
    if (token && deps.isTokenExpired(token)) {
      let refreshed = false;
      try {
        refreshed = await deps.refreshToken();
      } catch {
        refreshed = false;
      }
      token = refreshed ? deps.getAccessToken() : null;
    }
    if (generation !== g) return;
    if (!token) {
      console.warn("WebSocket: No valid access token available");
      connecting = false;
      scheduleReconnect(g);
      return;
    }
    let ws: SocketLike;
    try {
      const Socket = factory();
      if (!Socket) throw new Error("no WebSocket");
      ws = new Socket(realtimeConnectAddress(deps.endpoint(), token));
    } catch {
      connecting = false;
      console.error("WebSocket: Failed to connect");
      return;
    }
    socket = ws;
    ws.onopen = () => {
      if (generation !== g) return;
      connecting = false;
      setConnected(true);
      attempts = 0;
      lastPong = now();
      askForState();
      startKeepalive();
      deps.onConnect?.();
      for (const listener of [...connectListeners]) listener();
      deps.afterConnect?.();
    };
    ws.onmessage = (event) => {
      if (generation !== g) return;
      try {
        const message = JSON.parse(String(event.data)) as RealtimeMessage;
        if (!message || typeof message !== "object") throw new Error("not an object");
        if (message.type === "pong") {
          lastPong = now();
          return;
        }
        for (const listener of [...messageListeners]) listener(message);
        deps.onMessage?.(message);
      } catch {
        console.error("WebSocket: Failed to parse message");
      }
    };
    ws.onerror = () => {
      if (generation !== g) return;
      connecting = false;
    };
    ws.onclose = () => {
      if (generation !== g) return;
      connecting = false;
      setConnected(false);
      socket = null;
      stopKeepalive();
      scheduleReconnect(g);
    };
  }

  function disconnect() {
    generation += 1;
    if (reconnectTimer !== null) clearTimeout(reconnectTimer);
    reconnectTimer = null;
    stopKeepalive();
    const ws = socket;
    socket = null;
    if (ws) {
      ws.onopen = ws.onmessage = ws.onerror = ws.onclose = null;
      if (ws.readyState === OPEN || ws.readyState === CONNECTING) {
        try {
          ws.close();
        } catch {
          // already gone
        }
      }
    }
    connecting = false;
    setConnected(false);
  }

  return {
    setEnabled(value: boolean) {
      if (value === enabled) return;
      disconnect();
      enabled = value;
      if (enabled) void connect();
    },
    send(message: RealtimeMessage): boolean {
      if (rawSend(message)) return true;
      console.warn("WebSocket: Cannot send message, not connected");
      return false;
    },
    subscribe(subscriber: ChannelSubscriber): () => void {
      const { onMessage, onConnect } = subscriber;
      if (onMessage) messageListeners.add(onMessage);
      if (onConnect) connectListeners.add(onConnect);
      return () => {
        if (onMessage) messageListeners.delete(onMessage);
        if (onConnect) connectListeners.delete(onConnect);
      };
    },
    pageVisible() {
      attempts = 0;
      if (socket && socket.readyState === OPEN) {
        askForState();
        return;
      }
      connecting = false;
      void connect();
    },
    browserOnline() {
      attempts = 0;
      connecting = false;
      void connect();
    },
    dispose() {
      enabled = false;
      disconnect();
    },
    isConnected: () => connected,
  };
}

export type RealtimeChannel = ReturnType<typeof createRealtimeChannel>;
