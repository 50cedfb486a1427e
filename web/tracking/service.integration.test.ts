// The tracking engine against the service double on loopback: the real API client, the offline database
// (fake IndexedDB), and real sockets. The assertions read the double's stored entries.
import { spawn, type ChildProcess } from "node:child_process";
import { resolve } from "node:path";
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import WebSocket from "ws";
import { ApiClient } from "@/foundation/api/client";
import { offlineDb } from "@/foundation/offline/offlineDb";
import { TokenStore } from "@/foundation/session/tokenStore";
import { createTrackingEngine, type EngineApi } from "./engine";
import { createRealtimeChannel, type RealtimeMessage, type SocketFactory } from "./realtimeChannel";
import type { TimeEntry } from "./types";

interface Double {
  apiBase: string;
  controlUrl: string;
}

let double: Double;
let child: ChildProcess | null = null;
const CODING = 2;
const EXERCISE = 4;
const snap = { name: "Coding", icon: null, icon_color: null };

async function control(method: string, path: string, body?: unknown) {
  const res = await fetch(double.controlUrl + path, {
    method,
    headers: { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`control ${method} ${path}: ${res.status}`);
  return res.json();
}

async function entriesOf(activityId: number): Promise<TimeEntry[]> {
  const state = await control("GET", "/state");
  return (state.entries as TimeEntry[]).filter((e) => e.activity_id === activityId);
}

function window_(client: ApiClient) {
  const connectivity = {
    online: true,
    isOnline: () => connectivity.online,
    setApiReachable: (r: boolean) => {
      connectivity.online = r;
    },
  };
  const engine = createTrackingEngine({ api: client as unknown as EngineApi, db: offlineDb, connectivity });
  return { engine, connectivity };
}

beforeAll(async () => {
  const start = resolve(__dirname, "../../tests/service/start.mjs");
  const proc = spawn(process.execPath, [start, "--port", "0", "--control-port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
  child = proc;
  double = await new Promise<Double>((done, fail) => {
    let text = "";
    proc.stdout!.on("data", (chunk: Buffer) => {
      text += chunk.toString();
      const line = text.split("\n")[0];
      if (text.includes("\n")) done(JSON.parse(line) as Double);
    });
    proc.once("exit", (code) => fail(new Error(`service double ended with ${code}`)));
  });
});

afterAll(() => {
  child?.kill("SIGTERM");
});

beforeEach(async () => {
  await control("POST", "/reset");
  await offlineDb.clearSegments();
  await offlineDb.clearMeta();
  const answer = await control("POST", "/tokens/issue", { email: "alex@example.com" });
  TokenStore.setTokens(answer.tokens.access, answer.tokens.refresh);
});

describe("nothing lost against the service double", () => {
  it("an offline start is uploaded exactly once, even by two windows at once, from the tap time", async () => {
    const client = new ApiClient(double.apiBase);
    const main = window_(client);
    const panel = window_(client);
    await control("POST", "/network/down", { mode: "refuse" });
    const tap = Date.now() - 60_000;
    const result = await main.engine.ops.startOrRecord(CODING, snap, 1, {}, tap);
    expect(result.offline).toBe(true);
    expect(main.connectivity.online).toBe(false);
    await control("POST", "/network/up");
    main.connectivity.online = true;
    const [a, b] = await Promise.all([
      main.engine.uploader.syncOfflineSegments(1),
      panel.engine.uploader.syncOfflineSegments(1),
    ]);
    expect(a.synced || b.synced).toBe(true);
    const coding = await entriesOf(CODING);
    const running = coding.filter((e) => e.end_time === null);
    expect(running).toHaveLength(1);
    expect(Math.abs(Date.parse(running[0].start_time) - tap)).toBeLessThan(1000);
    expect(await offlineDb.listSegments()).toEqual([]);
    // a later upload sends nothing again
    await main.engine.uploader.syncOfflineSegments(1);
    expect((await entriesOf(CODING)).filter((e) => e.end_time === null)).toHaveLength(1);
  });

  it("a start whose answer was lost after the service applied it is not recorded a second time", async () => {
    const client = new ApiClient(double.apiBase);
    const send = client.startTracking.bind(client);
    vi.spyOn(client, "startTracking").mockImplementationOnce(async (id: number) => {
      await send(id);
      throw new Error("Request timeout: time-tracking/start/");
    });
    const { engine } = window_(client);
    const result = await engine.ops.startOrRecord(CODING, snap, 1);
    expect(result.offline).toBe(false);
    expect(result.entry?.activity_id).toBe(CODING);
    expect(await offlineDb.listSegments()).toEqual([]);
    expect((await entriesOf(CODING)).filter((e) => e.end_time === null)).toHaveLength(1);
  });

  it("an upload whose answer was lost is sent again after a reload, and a stop made meanwhile still ends the entry", async () => {
    const client = new ApiClient(double.apiBase);
    const first = window_(client);
    first.connectivity.online = false;
    const tap = Date.now() - 60_000;
    await first.engine.ops.startOrRecord(CODING, snap, 1, {}, tap);
    first.connectivity.online = true;
    const send = client.syncOffline.bind(client);
    vi.spyOn(client, "syncOffline").mockImplementationOnce(async (body) => {
      await send(body);
      first.connectivity.online = false; // the connection goes with the answer
      throw new Error("Request timeout: time-tracking/sync-offline/");
    });
    expect((await first.engine.uploader.syncOfflineSegments(1)).synced).toBe(false);
    first.engine.uploader.cancelRetry();
    // the page reloads while still offline and the user stops what runs
    const reloaded = window_(new ApiClient(double.apiBase));
    reloaded.connectivity.online = false;
    await reloaded.engine.ops.stopOrRecord(1, CODING, tap + 30_000);
    reloaded.connectivity.online = true;
    expect((await reloaded.engine.uploader.syncOfflineSegments(1)).synced).toBe(true);
    const coding = (await entriesOf(CODING)).filter((e) => Date.parse(e.start_time) >= tap - 1000);
    expect(coding).toHaveLength(1);
    expect(Math.abs(Date.parse(coding[0].end_time!) - (tap + 30_000))).toBeLessThan(1000);
    expect(await offlineDb.listSegments()).toEqual([]);
  });

  it("a stop made while the upload is on its way ends the uploaded entry on the service", async () => {
    const client = new ApiClient(double.apiBase);
    const { engine, connectivity } = window_(client);
    connectivity.online = false;
    await engine.ops.startOrRecord(CODING, snap, 1, {}, Date.now() - 30_000);
    connectivity.online = true;
    await control("POST", "/delays", { method: "POST", path: "time-tracking/sync-offline/", ms: 300, times: 1 });
    const upload = engine.uploader.syncOfflineSegments(1);
    const stop = engine.ops.stopOrRecord(1, CODING);
    await Promise.all([upload, stop]);
    const coding = await entriesOf(CODING);
    expect(coding.filter((e) => e.end_time === null)).toEqual([]);
    expect(coding.filter((e) => Date.now() - Date.parse(e.start_time) < 60_000)).toHaveLength(1);
  });

  it("a partly rejected upload drops the rejected and applied segments", async () => {
    const client = new ApiClient(double.apiBase);
    const { engine, connectivity } = window_(client);
    connectivity.online = false;
    const t = Date.now() - 120_000;
    await engine.ops.startOrRecord(9999, snap, 1, {}, t); // not an activity of this user
    await engine.ops.startOrRecord(EXERCISE, snap, 1, {}, t + 30_000);
    await engine.ops.stopOrRecord(1, EXERCISE, t + 60_000);
    connectivity.online = true;
    const result = await engine.uploader.syncOfflineSegments(1);
    expect(result.synced).toBe(true);
    expect(await offlineDb.listSegments()).toEqual([]);
    const exercise = (await entriesOf(EXERCISE)).filter((e) => Date.parse(e.start_time) >= t);
    expect(exercise).toHaveLength(1);
    expect(exercise[0].end_time).not.toBeNull();
  });

  it("parallel tracking: the service refuses a sixth activity with its message, offline the record does", async () => {
    const client = new ApiClient(double.apiBase);
    await client.updateProfile({ parallel_tracking_enabled: true });
    const sixth = await client.createActivity({ name: "Sixth" } as Parameters<ApiClient["createActivity"]>[0]);
    const { engine, connectivity } = window_(client);
    for (const a of [2, 3, 4, 5, 6]) await engine.ops.startOrRecord(a, snap, 1, { alone: false });
    await expect(engine.ops.startOrRecord(sixth.id, snap, 1, { alone: false })).rejects.toThrow(
      "You can track up to 5 activities at once.",
    );
    expect(connectivity.online).toBe(true);
    expect(await offlineDb.listSegments()).toEqual([]);
    const running = await client.getRunningSessions();
    expect(running.map((e) => e.activity_id).sort()).toEqual([2, 3, 4, 5, 6]);
    // the same limit offline, from the mirror of what runs on the service
    await engine.record.writeRunningMirror(running, 1, engine.queue);
    connectivity.online = false;
    await expect(engine.ops.startOrRecord(sixth.id, snap, 1, { alone: false })).rejects.toThrow(
      "You can track up to 5 activities at once.",
    );
    await engine.ops.switchOrRecord(sixth.id, snap, 1, 3);
    connectivity.online = true;
    expect((await engine.uploader.syncOfflineSegments(1)).synced).toBe(true);
    const after = await client.getRunningSessions();
    expect(after.map((e) => e.activity_id).sort((x, y) => x - y)).toEqual([2, 4, 5, 6, sixth.id]);
  });

  it("the realtime channel hears a change made on another connection and comes back after a drop", async () => {
    const client = new ApiClient(double.apiBase);
    const heard: RealtimeMessage[] = [];
    let opens = 0;
    const channel = createRealtimeChannel({
      endpoint: () => client.getWebSocketURL(),
      getAccessToken: () => TokenStore.getAccessToken(),
      isTokenExpired: () => false,
      refreshToken: async () => false,
      socketFactory: () => WebSocket as unknown as SocketFactory,
      onConnect: () => {
        opens += 1;
      },
      onMessage: (m) => heard.push(m),
    });
    channel.setEnabled(true);
    await vi.waitFor(() => expect(opens).toBe(1), { timeout: 3000 });
    const other = new ApiClient(double.apiBase);
    await other.startTracking(CODING);
    await vi.waitFor(() => expect(heard.map((m) => m.type)).toContain("tracking_started"), { timeout: 3000 });
    await control("POST", "/ws/drop", { email: "alex@example.com" });
    await vi.waitFor(() => expect(opens).toBe(2), { timeout: 5000, interval: 100 });
    channel.dispose();
  });
});
