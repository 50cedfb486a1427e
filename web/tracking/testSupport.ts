// Builders and fakes for the tracking engine's tests: entries, an in-memory offline store, a WebSocket stand-in.
import type { OfflineSegment, TimeEntry } from "./types";

export const T0 = Date.parse("2026-03-02T09:00:00.000Z");

export function at(seconds: number): string {
  return new Date(T0 + seconds * 1000).toISOString();
}

export function entry(id: number, activityId: number, startSeconds: number, extra: Partial<TimeEntry> = {}): TimeEntry {
  return {
    id,
    activity_id: activityId,
    activity_name: `Activity ${activityId}`,
    activity_icon: null,
    activity_icon_color: null,
    start_time: at(startSeconds),
    end_time: null,
    duration: null,
    is_active: true,
    tags: [],
    tags_kept_with_activity: false,
    note: "",
    note_kept_with_activity: false,
    ...extra,
  };
}

export const emptyRunning = () => ({ runningEntries: [] as TimeEntry[], currentEntry: null as TimeEntry | null });

export const ids = (list: ReadonlyArray<{ id: number }>) => list.map((e) => e.id);

/** An offline store in memory, for tests that run on fake timers. */
export function memoryOfflineStore() {
  const segments = new Map<string, OfflineSegment>();
  const meta = new Map<string, unknown>();
  const clone = <T>(v: T): T => (v === undefined ? v : structuredClone(v));
  return {
    segments,
    meta,
    async listSegments() {
      return [...segments.values()].map(clone);
    },
    async listPendingSegments() {
      return [...segments.values()].filter((s) => s.status === "pending").map(clone);
    },
    async putSegment(s: OfflineSegment) {
      segments.set(s.client_id, clone(s));
    },
    async deleteSegment(id: string) {
      segments.delete(id);
    },
    async getMeta(key: string) {
      return meta.has(key) ? clone(meta.get(key)) : null;
    },
    async setMeta(key: string, value: unknown) {
      meta.set(key, clone(value));
    },
    async deleteMeta(key: string) {
      meta.delete(key);
    },
  };
}

/** A WebSocket stand-in that records what is sent and lets the test drive its events. */
export class FakeSocket {
  static all: FakeSocket[] = [];
  readyState = 0;
  sent: { type: string; [key: string]: unknown }[] = [];
  onopen: ((ev: unknown) => void) | null = null;
  onmessage: ((ev: { data: unknown }) => void) | null = null;
  onerror: ((ev: unknown) => void) | null = null;
  onclose: ((ev: unknown) => void) | null = null;
  constructor(readonly url: string) {
    FakeSocket.all.push(this);
  }
  static last(): FakeSocket {
    return FakeSocket.all[FakeSocket.all.length - 1];
  }
  send(data: string) {
    this.sent.push(JSON.parse(data));
  }
  close() {
    this.readyState = 3;
    this.onclose?.({});
  }
  open() {
    this.readyState = 1;
    this.onopen?.({});
  }
  fail() {
    this.readyState = 3;
    this.onerror?.({});
    this.onclose?.({});
  }
  receive(message: unknown) {
    this.onmessage?.({ data: typeof message === "string" ? message : JSON.stringify(message) });
  }
}
