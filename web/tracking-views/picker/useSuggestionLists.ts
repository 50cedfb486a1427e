"use client";
// The three suggestion lists for an open picker: what the window's cache holds at once, refreshed on
// every opening. A list that could not be had (offline, a failed request) counts as empty rather than
// keeping the picker waiting.
import { useEffect, useState } from "react";
import { isOnline } from "@/foundation/connectivity";
import { cachedAroundNow, cachedNextAfter, cachedRecent, loadAroundNow, loadNextAfter, loadRecent } from "@/tracking";
import type { SuggestionLists } from "./pickerItems";

const inPage = typeof window !== "undefined";

function cached(contextId: number | null): SuggestionLists {
  if (!inPage) return { recent: null, around: null, next: null };
  return { recent: cachedRecent(), around: cachedAroundNow(), next: cachedNextAfter(contextId) };
}

function complete(lists: SuggestionLists): boolean {
  return lists.recent != null && lists.around != null && lists.next != null;
}

export function useSuggestionLists(open: boolean, contextId: number | null): { lists: SuggestionLists; loading: boolean } {
  const [lists, setLists] = useState(() => cached(contextId));
  const [waiting, setWaiting] = useState(false);

  useEffect(() => {
    if (!open) return;
    let live = true;
    const refresh = () => {
      if (live) setLists(cached(contextId));
    };
    refresh();
    setWaiting(isOnline() && !complete(cached(contextId)));
    const loads = [loadRecent(), loadAroundNow(), contextId != null ? loadNextAfter(contextId) : Promise.resolve([])];
    for (const load of loads) load.then(refresh, () => undefined);
    void Promise.allSettled(loads).then(() => {
      refresh();
      if (live) setWaiting(false);
    });
    return () => {
      live = false;
    };
  }, [open, contextId]);

  return { lists, loading: open && waiting && !complete(lists) };
}
