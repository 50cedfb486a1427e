// Speed of the tracking engine: `npx vitest bench --run tracking/` in web/ (medians in the table).
// - a start from the call to the optimistic state change and to the confirmed entry, against the service
//   double on loopback (the real API client, provider and React rendering);
// - an offline start that folds into a record of 10,000 stored segments, in memory and in IndexedDB;
// - the upload body of 10,000 segments.
import { act, cleanup, render } from "@testing-library/react";
import { spawn, type ChildProcess } from "node:child_process";
import { resolve } from "node:path";
import { afterAll, bench, describe } from "vitest";
import { ApiClient } from "@/foundation/api/client";
import type { UserProfile } from "@/foundation/api/records";
import { offlineDb } from "@/foundation/offline/offlineDb";
import { TokenStore } from "@/foundation/session/tokenStore";
import { createTrackingEngine, type EngineApi } from "./engine";
import { createOfflineRecord } from "./offlineRecord";
import { buildSyncBody } from "./offlineUpload";
import { TimeTrackingCore, useTimeTracking, type TimeTrackingValue } from "./TimeTrackingProvider";
import { memoryOfflineStore } from "./testSupport";
import type { OfflineSegment } from "./types";

const SEGMENTS = 10_000;

/** Set-up run once, on the first iteration (the bench runner does not await describe hooks). */
function once(fn: () => Promise<void>): () => Promise<void> {
  let started: Promise<void> | null = null;
  return () => (started ??= fn());
}
const snap = { name: "A", icon: null, icon_color: null };

function closedSegments(userId: number): OfflineSegment[] {
  const t0 = Date.now() - SEGMENTS * 60_000;
  return Array.from({ length: SEGMENTS }, (_, i) => ({
    client_id: `seg-${i}`,
    user_id: userId,
    activity_scoped_id: 1 + (i % 5),
    activity_snapshot: snap,
    start_time: new Date(t0 + i * 60_000).toISOString(),
    end_time: new Date(t0 + i * 60_000 + 30_000).toISOString(),
    status: "pending",
    server_id: null,
    origin: "local",
  }));
}

describe("offline record with 10,000 stored segments", () => {
  const memory = memoryOfflineStore();
  const inMemory = createOfflineRecord({ db: memory, refreshPending: () => undefined, lock: (fn) => fn() });
  const indexed = createOfflineRecord({ db: offlineDb, refreshPending: () => undefined, lock: (fn) => fn() });
  let clock = Date.now();

  const ready = once(async () => {
    for (const s of closedSegments(1)) memory.segments.set(s.client_id, s);
    await offlineDb.clearSegments();
    for (const s of closedSegments(1)) await offlineDb.putSegment(s);
  });

  bench("offline start (memory store)", async () => {
    await ready();
    clock += 2000;
    await inMemory.recordOfflineStart(1 + (clock % 3), snap, 1, {}, clock);
  });

  bench("offline start (IndexedDB)", async () => {
    await ready();
    clock += 2000;
    await indexed.recordOfflineStart(1 + (clock % 3), snap, 1, {}, clock);
  });

  const segments = closedSegments(1);
  bench("upload body of 10,000 segments", () => {
    buildSyncBody(segments, null, new Date().toISOString());
  });
});

function startDouble(): Promise<{ apiBase: string; controlUrl: string }> {
  const start = resolve(__dirname, "../../tests/service/start.mjs");
  const proc = spawn(process.execPath, [start, "--port", "0", "--control-port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
  spawned = proc;
  return new Promise((done) => {
    let text = "";
    proc.stdout!.on("data", (chunk: Buffer) => {
      text += chunk.toString();
      if (text.includes("\n")) done(JSON.parse(text.split("\n")[0]));
    });
  });
}
let spawned: ChildProcess | null = null;

describe("a start against the service double", () => {
  let value: TimeTrackingValue | null = null;
  let seen: (() => void) | null = null;
  let expectOptimistic: ((v: TimeTrackingValue) => boolean) | null = null;
  let activity = 2;
  // the optimistic bench does not wait for the service; its starts settle before the confirmed bench runs
  const inFlight: Promise<void>[] = [];

  const ready = once(async () => {
    // bench/tracking.sh starts the double and ends it; run alone, the benchmark starts its own.
    const given = process.env.QUENLO_BENCH_DOUBLE;
    const double: { apiBase: string; controlUrl: string } = given ? JSON.parse(given) : await startDouble();
    const issued = await (await fetch(`${double.controlUrl}/tokens/issue`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ email: "alex@example.com" }),
    })).json();
    TokenStore.setTokens(issued.tokens.access, issued.tokens.refresh);
    const client = new ApiClient(double.apiBase);
    const connectivity = { isOnline: () => true, setApiReachable: () => undefined };
    const engine = createTrackingEngine({ api: client as unknown as EngineApi, db: memoryOfflineStore(), connectivity });
    const store = {
      getState: () => ({ activities: [] }) as never,
      subscribe: () => () => {},
      invalidateDateCache: () => undefined,
      fetchActivities: async () => [],
      fetchAreas: async () => [],
      fetchTimeEntriesByDate: async () => [],
      adoptMovedEntries: () => undefined,
      addTrackedTimeToActivity: () => undefined,
    };
    function Probe() {
      const v = useTimeTracking();
      value = v;
      if (expectOptimistic?.(v)) seen?.();
      return null;
    }
    render(
      <TimeTrackingCore
        session={{ user: { id: 1 } as UserProfile, isAuthenticated: true, updateUser: () => undefined }}
        engine={engine}
        store={store as never}
        online
        forceOffline
      >
        <Probe />
      </TimeTrackingCore>,
    );
    await act(async () => {
      await new Promise((r) => setTimeout(r, 200));
    });
  });

  // The double and the page's engine end with the benchmark, so the process exits by itself.
  afterAll(async () => {
    await Promise.allSettled(inFlight.splice(0));
    cleanup();
    const proc = spawned;
    if (!proc || proc.exitCode !== null || proc.signalCode !== null) return;
    const ended = new Promise<void>((done) => proc.once("exit", () => done()));
    proc.kill("SIGTERM");
    const timer = setTimeout(() => proc.kill("SIGKILL"), 3000);
    await ended;
    clearTimeout(timer);
  });

  const next = () => {
    activity = activity === 2 ? 4 : 2;
    return activity;
  };

  bench("call -> optimistic state rendered", async () => {
    await ready();
    const a = next();
    const shown = new Promise<void>((r) => (seen = r));
    expectOptimistic = (v) => v.currentEntry?.activity_id === a;
    act(() => {
      inFlight.push(value!.startTracking(a));
    });
    await shown;
    expectOptimistic = null;
  });

  bench("call -> confirmed entry from the service", async () => {
    await ready();
    if (inFlight.length) await act(async () => void (await Promise.allSettled(inFlight.splice(0))));
    const a = next();
    await act(async () => {
      await value!.startTracking(a);
    });
  });
});
