"use client";
// The selected day's entries for the history: loaded from the data store, refreshed on reconnect and
// when the window shows again, patched in place from realtime messages, and never replaced by a list
// that was asked for before the latest message that changes days.
import { useCallback, useEffect, useRef, useState } from "react";
import type { TimeEntry } from "@/foundation/api/records";
import { localDateText } from "@/foundation/format";
import { dataStore, useDataStore, type StampedEntries } from "@/foundation/store/dataStore";
import { useTimeTracking } from "@/tracking";
import { dayChangingKinds, mayAccept, patchDayList } from "./dayData";

const todayKey = () => localDateText(new Date());

function shiftKey(key: string, days: number): string {
  const [y, m, d] = key.split("-").map(Number);
  return localDateText(new Date(y, m - 1, d + days));
}

export interface DayData {
  /** The entries of `listKey`, newest start first. */
  list: TimeEntry[];
  listKey: string;
  loading: boolean;
  /** Shows a change at once (an optimistic edit); the service's outcome follows by message or reload. */
  setList(update: (list: TimeEntry[]) => TimeEntry[]): void;
  /** Fetches the selected day again with force. */
  reload(): Promise<void>;
  /** Temporary ids of splits still waiting for their answer (dropped when the split's message comes). */
  pendingSplitIds: { current: number[] };
}

export function useDayData(key: string, dayMode: boolean): DayData {
  const { subscribeToChannel } = useTimeTracking();
  const fetchedAt = useDataStore((s) => s.timeEntriesFetchedAt[key]);
  const storeList = useDataStore((s) => s.timeEntriesByDate[key]);
  const [day, setDay] = useState<{ list: TimeEntry[]; key: string }>(() => {
    const s = dataStore.getState();
    const cached = s.timeEntriesByDate[key];
    return cached && s.timeEntriesFetchedAt[key] !== undefined ? { list: cached, key } : { list: [], key: "" };
  });
  const [loading, setLoading] = useState(() => dataStore.getState().timeEntriesFetchedAt[key] === undefined);
  const keyRef = useRef(key);
  keyRef.current = key;
  const lastRequestedKey = useRef("");
  const lastRealtimeAt = useRef(0);
  const pendingSplitIds = useRef<number[]>([]);

  const fetchDay = useCallback(async (k: string, force: boolean): Promise<void> => {
    let answer: StampedEntries;
    try {
      answer = await dataStore.fetchTimeEntriesStamped(k, force);
    } catch {
      return; // the list stays as it was
    }
    if (k !== keyRef.current) return;
    if (mayAccept(answer.requestedAt, lastRealtimeAt.current)) {
      setDay({ list: answer.entries, key: k });
      return;
    }
    // Asked for before a message that changed days: it may bring back what the message removed.
    if (answer.requestedAt !== null) await fetchDay(k, true);
  }, []);

  // Load the selected day on every change of the day and of the store's fetch time of it.
  useEffect(() => {
    const fetched = fetchedAt !== undefined;
    const isNew = key !== lastRequestedKey.current;
    if (!isNew && fetched) return;
    lastRequestedKey.current = key;
    const force = isNew && key === todayKey();
    if (!fetched && day.key !== key) setLoading(true);
    void fetchDay(key, force).finally(() => {
      if (keyRef.current === key) setLoading(false);
    });
    // `day.key` is read only to decide on the loading mark
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key, fetchedAt, fetchDay]);

  // A list the store holds with its fetch time is shown (unless a later message makes it stale).
  useEffect(() => {
    if (!storeList || fetchedAt === undefined || fetchedAt < lastRealtimeAt.current) return;
    setDay((d) => (d.key === key && d.list === storeList ? d : { list: storeList, key }));
    setLoading(false);
  }, [storeList, fetchedAt, key]);

  // Neighbouring days for quick steps; never a day after today.
  useEffect(() => {
    if (!dayMode || loading) return;
    const ignore = () => undefined;
    dataStore.fetchTimeEntriesByDate(shiftKey(key, -1)).catch(ignore);
    const next = shiftKey(key, 1);
    if (next <= todayKey()) dataStore.fetchTimeEntriesByDate(next).catch(ignore);
  }, [dayMode, loading, key]);

  // Realtime: patch the shown day in place; on every (re)connection fetch it afresh.
  useEffect(
    () =>
      subscribeToChannel({
        onMessage(message) {
          if (!dayChangingKinds.has(message.type)) return;
          lastRealtimeAt.current = Date.now();
          setDay((d) => {
            if (!d.key) return d;
            const list = patchDayList(d.list, message, { key: d.key, now: Date.now(), pendingSplitIds: pendingSplitIds.current });
            return list === d.list ? d : { ...d, list };
          });
        },
        onConnect() {
          void fetchDay(keyRef.current, true);
        },
      }),
    [subscribeToChannel, fetchDay],
  );

  // The window shows again: the day once more, fetched with force.
  useEffect(() => {
    const onVisible = () => {
      if (document.visibilityState !== "visible" || lastRequestedKey.current !== keyRef.current) return;
      const k = keyRef.current;
      setTimeout(() => void fetchDay(k, true), 0);
    };
    document.addEventListener("visibilitychange", onVisible);
    return () => document.removeEventListener("visibilitychange", onVisible);
  }, [fetchDay]);

  const setList = useCallback((update: (list: TimeEntry[]) => TimeEntry[]) => {
    setDay((d) => ({ ...d, list: update(d.list) }));
  }, []);
  const reload = useCallback(() => fetchDay(keyRef.current, true), [fetchDay]);

  return { list: day.list, listKey: day.key, loading, setList, reload, pendingSplitIds };
}
