import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { realtimeConnectAddress, realtimeEndpoint } from "@/foundation/api/client";
import { createRealtimeChannel, type RealtimeMessage } from "./realtimeChannel";
import { FakeSocket } from "./testSupport";

const last = () => FakeSocket.last();
const flush = () => vi.advanceTimersByTimeAsync(0);

function setup(token: string | null = "tok") {
  const events: string[] = [];
  const handled: RealtimeMessage[] = [];
  const state = { token, expired: false, refreshOk: true };
  const channel = createRealtimeChannel({
    endpoint: () => "ws://127.0.0.1:8000/ws/time-tracking/",
    getAccessToken: () => state.token,
    isTokenExpired: () => state.expired,
    refreshToken: async () => {
      events.push("refresh");
      if (state.refreshOk) {
        state.token = "fresh";
        state.expired = false;
      }
      return state.refreshOk;
    },
    socketFactory: () => FakeSocket,
    onConnect: () => events.push("connect-handling"),
    afterConnect: () => events.push("after-connect"),
    onMessage: (m) => handled.push(m),
    onConnectedChange: (c) => events.push(c ? "connected" : "disconnected"),
  });
  return { channel, events, handled, state };
}

beforeEach(() => {
  FakeSocket.all = [];
  vi.useFakeTimers();
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
});

describe("realtime address", () => {
  it.each([
    ["https://api.example.com/api/", "wss://api.example.com/ws/time-tracking/"],
    ["http://127.0.0.1:8000/api", "ws://127.0.0.1:8000/ws/time-tracking/"],
  ])("%s -> %s", (base, endpoint) => {
    expect(realtimeEndpoint(base)).toBe(endpoint);
    expect(realtimeConnectAddress(endpoint, "a.b.c")).toBe(`${endpoint}?token=a.b.c&caps=parallel`);
  });
});

describe("realtime channel", () => {
  it("opens with the token, asks for the state and calls connect handling, listeners, then the rest", async () => {
    const { channel, events } = setup();
    channel.subscribe({ onConnect: () => events.push("listener") });
    channel.setEnabled(true);
    await flush();
    expect(last().url).toBe("ws://127.0.0.1:8000/ws/time-tracking/?token=tok&caps=parallel");
    last().open();
    expect(last().sent.map((m) => m.type)).toEqual(["get_current_state", "get_pomodoro_state"]);
    expect(events).toEqual(["connected", "connect-handling", "listener", "after-connect"]);
    expect(channel.send({ type: "update_pomodoro_state", state: {} })).toBe(true);
  });

  it("waits 2, 4, 8, 16, 30 (six times) and then 60 seconds between failed attempts", async () => {
    const { channel } = setup();
    channel.setEnabled(true);
    await flush();
    const waits: number[] = [];
    for (let i = 0; i < 11; i++) {
      const before = FakeSocket.all.length;
      last().fail();
      let waited = 0;
      while (FakeSocket.all.length === before) {
        await vi.advanceTimersByTimeAsync(1000);
        waited += 1;
      }
      waits.push(waited);
    }
    expect(waits).toEqual([2, 4, 8, 16, 30, 30, 30, 30, 30, 30, 60]);
    // an open resets the count
    last().open();
    last().close();
    await vi.advanceTimersByTimeAsync(1999);
    const before = FakeSocket.all.length;
    await vi.advanceTimersByTimeAsync(1);
    expect(FakeSocket.all.length).toBe(before + 1);
  });

  it("pings every 30 s and closes at the second tick when no pong came", async () => {
    const { channel } = setup();
    channel.setEnabled(true);
    await flush();
    const socket = last();
    socket.open();
    await vi.advanceTimersByTimeAsync(30000);
    expect(socket.sent.map((m) => m.type)).toContain("ping");
    expect(socket.readyState).toBe(1);
    await vi.advanceTimersByTimeAsync(30000);
    expect(socket.readyState).toBe(3);
    expect(console.warn).toHaveBeenCalledWith("WebSocket: No pong received, connection may be dead. Reconnecting...");
  });

  it("a pong keeps the connection and reaches no subscriber; other messages reach subscribers first", async () => {
    const { channel, handled } = setup();
    const seen: string[] = [];
    const unsubscribe = channel.subscribe({ onMessage: (m) => seen.push(`sub:${m.type}`) });
    channel.setEnabled(true);
    await flush();
    const socket = last();
    socket.open();
    await vi.advanceTimersByTimeAsync(25000);
    socket.receive({ type: "pong" });
    await vi.advanceTimersByTimeAsync(35000);
    expect(socket.readyState).toBe(1);
    socket.receive({ type: "tracking_started", entry: null });
    socket.receive("not json");
    expect(seen).toEqual(["sub:tracking_started"]);
    expect(handled.map((m) => m.type)).toEqual(["tracking_started"]);
    expect(console.error).toHaveBeenCalledWith("WebSocket: Failed to parse message");
    unsubscribe();
    socket.receive({ type: "entry_deleted", entry_id: 1 });
    expect(seen).toEqual(["sub:tracking_started"]);
  });

  it("refreshes an expired token first; without a token it waits for the next attempt", async () => {
    const { channel, events, state } = setup();
    state.expired = true;
    channel.setEnabled(true);
    await flush();
    expect(events).toContain("refresh");
    expect(last().url).toContain("token=fresh");

    const second = setup(null);
    FakeSocket.all = [];
    second.channel.setEnabled(true);
    await flush();
    expect(FakeSocket.all).toEqual([]);
    expect(console.warn).toHaveBeenCalledWith("WebSocket: No valid access token available");
    second.state.token = "late";
    await vi.advanceTimersByTimeAsync(2000);
    expect(last().url).toContain("token=late");
  });

  it("signing out closes the socket and no reconnect follows; sending then fails", async () => {
    const { channel, events } = setup();
    channel.setEnabled(true);
    await flush();
    last().open();
    const count = FakeSocket.all.length;
    channel.setEnabled(false);
    expect(last().readyState).toBe(3);
    expect(events[events.length - 1]).toBe("disconnected");
    await vi.advanceTimersByTimeAsync(120000);
    expect(FakeSocket.all.length).toBe(count);
    expect(channel.send({ type: "ping" })).toBe(false);
    expect(console.warn).toHaveBeenCalledWith("WebSocket: Cannot send message, not connected");
  });

  it("a visible page asks again when open, and reconnects at once when closed", async () => {
    const { channel } = setup();
    channel.setEnabled(true);
    await flush();
    const socket = last();
    socket.open();
    channel.pageVisible();
    expect(socket.sent.map((m) => m.type)).toEqual(["get_current_state", "get_pomodoro_state", "get_current_state", "get_pomodoro_state"]);
    socket.fail();
    const count = FakeSocket.all.length;
    channel.pageVisible();
    await flush();
    expect(FakeSocket.all.length).toBe(count + 1);
  });
});
