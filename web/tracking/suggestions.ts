// Activity suggestions: the service's lists of likely next activities behind a short cache shared by
// every view of the window, and the ordering of a list of activities from them.

export interface SuggestionsApi {
  getRecentActivityIds(): Promise<number[]>;
  getAroundNowActivityIds(): Promise<number[]>;
  getNextActivityIds(after: number): Promise<number[]>;
}

export const SUGGESTIONS_FRESH_MS = 5000;
export const MAX_SUGGESTED = 5;

interface Cache {
  value: number[] | null;
  fetchedAt: number;
  inFlight: Promise<number[]> | null;
}

const emptyCache = (): Cache => ({ value: null, fetchedAt: 0, inFlight: null });

export function createSuggestions(api: SuggestionsApi, now: () => number = () => Date.now()) {
  const recent = emptyCache();
  const aroundNow = emptyCache();
  const nextAfter = new Map<number, Cache>();

  function load(cache: Cache, label: string, loader: () => Promise<number[]>): Promise<number[]> {
    if (cache.inFlight) return cache.inFlight;
    if (cache.value && now() - cache.fetchedAt < SUGGESTIONS_FRESH_MS) return Promise.resolve(cache.value);
    const request = (async () => {
      try {
        const value = await loader();
        cache.value = Array.isArray(value) ? value : [];
        cache.fetchedAt = now();
        return cache.value;
      } catch (failure) {
        console.warn(`Activity suggestions: ${label} failed`);
        throw failure;
      } finally {
        cache.inFlight = null;
      }
    })();
    cache.inFlight = request;
    return request;
  }

  function nextCache(activityId: number): Cache {
    let cache = nextAfter.get(activityId);
    if (!cache) {
      cache = emptyCache();
      nextAfter.set(activityId, cache);
    }
    return cache;
  }

  const loadRecent = () => load(recent, "recent", () => api.getRecentActivityIds());
  const loadAroundNow = () => load(aroundNow, "around-now", () => api.getAroundNowActivityIds());
  const loadNextAfter = (activityId: number) =>
    load(nextCache(activityId), `next-after-${activityId}`, () => api.getNextActivityIds(activityId));

  return {
    loadRecent,
    loadAroundNow,
    loadNextAfter,
    cachedRecent: () => recent.value,
    cachedAroundNow: () => aroundNow.value,
    cachedNextAfter: (activityId: number | null | undefined): number[] | null =>
      activityId == null ? [] : (nextAfter.get(activityId)?.value ?? null),
    prefetchSuggestions(activityId: number | null | undefined) {
      const ignore = () => undefined;
      loadRecent().catch(ignore);
      loadAroundNow().catch(ignore);
      if (activityId != null) loadNextAfter(activityId).catch(ignore);
    },
  };
}

export type Suggestions = ReturnType<typeof createSuggestions>;

const collator = typeof Intl !== "undefined" ? new Intl.Collator(undefined, { sensitivity: "base" }) : null;

export function compareByName(a: { name?: string | null }, b: { name?: string | null }): number {
  const x = a.name ?? "";
  const y = b.name ?? "";
  return collator ? collator.compare(x, y) : x.localeCompare(y);
}

export function orderSuggestions<A extends { id: number; name?: string | null }>(
  activities: ReadonlyArray<A>,
  lists: { next?: ReadonlyArray<number> | null; around?: ReadonlyArray<number> | null; recent?: ReadonlyArray<number> | null },
  currentActivityId?: number | null,
): { suggested: A[]; recent: A[]; rest: A[] } {
  const byId = new Map(activities.map((a) => [a.id, a]));
  const rank = new Map<number, number>();
  for (const id of [...(lists.next ?? []), ...(lists.around ?? [])]) {
    if (id === currentActivityId || rank.has(id)) continue;
    rank.set(id, rank.size);
  }
  const suggested = [...rank.keys()]
    .map((id) => byId.get(id))
    .filter((a): a is A => !!a)
    .slice(0, MAX_SUGGESTED);
  const taken = new Set(suggested.map((a) => a.id));
  const recent: A[] = [];
  for (const id of lists.recent ?? []) {
    const a = byId.get(id);
    if (a && !taken.has(id)) {
      recent.push(a);
      taken.add(id);
    }
  }
  const rest = activities.filter((a) => !taken.has(a.id)).sort(compareByName);
  return { suggested, recent, rest };
}
