// The window's cache of shared service data: activities, categories, tile positions, activities by
// period, day entries and statistics, each fresh for 5 minutes. Edits of activities and categories show at
// once and roll back when refused; activities, categories and tile positions are mirrored per user into
// the offline database so a window can start without the service.
import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from "react";
import { apiClient, isSessionExpiredError, type DeleteActivityMode, type StatisticsQuery } from "../api/client";
import {
  normaliseAssignments,
  type Activity,
  type ActivityPayload,
  type Area,
  type CategoryPayload,
  type StatisticsResponse,
  type TilePosition,
  type TimeEntry,
} from "../api/records";
import { isOnline } from "../connectivity";
import { firstDayOfWeek } from "../format";
import { offlineDb } from "../offline/offlineDb";
import { TokenStore } from "../session/tokenStore";
import { useToast } from "../toast/ToastProvider";
import { descendantIds } from "../tree";

export const freshnessMs = 300_000;
/** An arrival time this far back counts as loaded but stale, so the next fetch asks the service. */
const staleAgeMs = freshnessMs + 1;

export const mirrorKeys = {
  activities: "ref:activities",
  categories: "ref:categories",
  tiles: "ref:tiles",
  /** Older form of the categories mirror: read, then copied to `ref:categories`. */
  areas: "ref:areas",
} as const;

/** The service answered a list request with something that is not a list. */
export class UnexpectedAnswerError extends Error {
  constructor(what: string) {
    super(`The service sent an unexpected answer for ${what}. Please try again.`);
    this.name = "UnexpectedAnswerError";
  }
}

/** The answer when it is a list; anything else (an empty body, an object) is refused, so the store keeps what it has. */
function listAnswer<T>(answer: unknown, what: string): T[] {
  if (!Array.isArray(answer)) throw new UnexpectedAnswerError(what);
  return answer as T[];
}

const listNames = { activities: "the activities", areas: "the categories", tilePositions: "the tile positions" } as const;

export interface MirrorRecord<T> {
  user_id: number | null;
  data: T[];
  saved_at: string;
}

type DayMap<T> = Record<string, T>;

export interface DataState {
  activities: Activity[];
  areas: Area[];
  tilePositions: TilePosition[];
  activitiesByDate: DayMap<Activity[]>;
  activitiesByWeek: DayMap<Activity[]>;
  activitiesByMonth: DayMap<Activity[]>;
  timeEntriesByDate: DayMap<TimeEntry[]>;
  statisticsCache: DayMap<StatisticsResponse>;
  isLoadingActivities: boolean;
  isLoadingAreas: boolean;
  isLoadingTilePositions: boolean;
  isLoadingDateData: DayMap<boolean>;
  isLoadingTimeEntries: DayMap<boolean>;
  isLoadingStatistics: DayMap<boolean>;
  activitiesFetchedAt: number | null;
  areasFetchedAt: number | null;
  tilePositionsFetchedAt: number | null;
  tilePositionsFromServer: boolean;
  dateDataFetchedAt: DayMap<number>;
  timeEntriesFetchedAt: DayMap<number>;
  statisticsFetchedAt: DayMap<number>;
  lastSyncAt: number;
}

function initialState(): DataState {
  return {
    activities: [],
    areas: [],
    tilePositions: [],
    activitiesByDate: {},
    activitiesByWeek: {},
    activitiesByMonth: {},
    timeEntriesByDate: {},
    statisticsCache: {},
    isLoadingActivities: false,
    isLoadingAreas: false,
    isLoadingTilePositions: false,
    isLoadingDateData: {},
    isLoadingTimeEntries: {},
    isLoadingStatistics: {},
    activitiesFetchedAt: null,
    areasFetchedAt: null,
    tilePositionsFetchedAt: null,
    tilePositionsFromServer: false,
    dateDataFetchedAt: {},
    timeEntriesFetchedAt: {},
    statisticsFetchedAt: {},
    lastSyncAt: 0,
  };
}

export type StatisticsParams = Omit<StatisticsQuery, "groupBy"> & { group: StatisticsQuery["groupBy"] };

/** The cache key of a statistics answer (the week start day is not part of it). */
export function statisticsKey(p: StatisticsParams): string {
  return [
    p.group,
    p.periodType,
    p.date ?? "",
    p.startDate ?? "",
    p.endDate ?? "",
    p.percentageBase ?? "",
    (p.tagIds ?? []).join("."),
    p.tagMatch === "all" ? "all" : "",
  ].join("-");
}

type PeriodKind = "date" | "week" | "month";
const periodMap = { date: "activitiesByDate", week: "activitiesByWeek", month: "activitiesByMonth" } as const;

const periodsCleared = (): Partial<DataState> => ({
  activitiesByDate: {},
  activitiesByWeek: {},
  activitiesByMonth: {},
  dateDataFetchedAt: {},
});

const everyDatedCleared = (): Partial<DataState> => ({
  ...periodsCleared(),
  timeEntriesByDate: {},
  timeEntriesFetchedAt: {},
  statisticsCache: {},
  statisticsFetchedAt: {},
});

function hasToken(): boolean {
  return TokenStore.getAccessToken() !== null;
}

function currentUserId(): number | null {
  try {
    const id = TokenStore.getUser()?.id;
    return typeof id === "number" ? id : null;
  } catch {
    return null;
  }
}

function writeMirror<T>(key: string, data: T[]): void {
  const record: MirrorRecord<T> = { user_id: currentUserId(), data, saved_at: new Date().toISOString() };
  void offlineDb.setMeta(key, record).catch(() => undefined);
}

async function readMirror<T>(key: string, userId: number | null): Promise<T[] | null> {
  const record = await offlineDb.getMeta<MirrorRecord<T>>(key);
  if (!record || record.user_id !== userId || !Array.isArray(record.data)) return null;
  return record.data;
}

function dayBounds(date: string): [number, number] {
  const [y, m, d] = date.split("-").map(Number);
  return [new Date(y, m - 1, d).getTime(), new Date(y, m - 1, d + 1).getTime()];
}

const newestFirst = (a: TimeEntry, b: TimeEntry) => Date.parse(b.start_time) - Date.parse(a.start_time);

function splitSeconds(total: number) {
  return { hours: Math.floor(total / 3600), minutes: Math.floor((total % 3600) / 60), seconds: total % 60 };
}

type Listener = () => void;

export interface StampedEntries {
  entries: TimeEntry[];
  /** When the list's request was sent; null when none could be sent. */
  requestedAt: number | null;
}

export class DataStore {
  private state: DataState = initialState();
  private readonly listeners = new Set<Listener>();
  private readonly pendingDays = new Map<string, Promise<StampedEntries>>();
  /** Bumped by `clearCache`, so answers that belong to a previous session are not stored. */
  private generation = 0;

  getState = (): DataState => this.state;

  subscribe = (fn: Listener): (() => void) => {
    this.listeners.add(fn);
    return () => {
      this.listeners.delete(fn);
    };
  };

  private set(patch: Partial<DataState> | ((s: DataState) => Partial<DataState>)): void {
    const next = typeof patch === "function" ? patch(this.state) : patch;
    this.state = { ...this.state, ...next };
    for (const fn of this.listeners) fn();
  }

  // --- lists --------------------------------------------------------------------------------------

  fetchActivities = (force = false): Promise<Activity[]> =>
    this.fetchList({
      list: "activities",
      loading: "isLoadingActivities",
      fetchedAt: "activitiesFetchedAt",
      mirror: mirrorKeys.activities,
      load: () => apiClient.listActivities(),
      force,
    });

  fetchAreas = (force = false): Promise<Area[]> =>
    this.fetchList({
      list: "areas",
      loading: "isLoadingAreas",
      fetchedAt: "areasFetchedAt",
      mirror: mirrorKeys.categories,
      load: () => apiClient.listAreas(),
      force,
    });

  fetchTilePositions = (force = false): Promise<TilePosition[]> =>
    this.fetchList({
      list: "tilePositions",
      loading: "isLoadingTilePositions",
      fetchedAt: "tilePositionsFetchedAt",
      mirror: mirrorKeys.tiles,
      load: () => apiClient.getTilePositions(),
      force,
    });

  private async fetchList<L extends "activities" | "areas" | "tilePositions">(o: {
    list: L;
    loading: "isLoadingActivities" | "isLoadingAreas" | "isLoadingTilePositions";
    fetchedAt: "activitiesFetchedAt" | "areasFetchedAt" | "tilePositionsFetchedAt";
    mirror: string;
    load: () => Promise<DataState[L]>;
    force: boolean;
  }): Promise<DataState[L]> {
    const s = this.state;
    const arrived = s[o.fetchedAt];
    if (!hasToken() || s[o.loading] || (!o.force && arrived !== null && Date.now() - arrived < freshnessMs)) {
      return s[o.list];
    }
    const generation = this.generation;
    const tiles = o.list === "tilePositions";
    const requestedAt = Date.now();
    this.set({ [o.loading]: true } as Partial<DataState>);
    try {
      const data = listAnswer(await o.load(), listNames[o.list]) as DataState[L];
      if (generation !== this.generation) return this.state[o.list];
      if (tiles && (this.state.tilePositionsFetchedAt ?? 0) > requestedAt) {
        // A save landed while this was under way: the saved positions win.
        this.set({ isLoadingTilePositions: false });
        return this.state.tilePositions as DataState[L];
      }
      const now = Date.now();
      const patch: Partial<DataState> = { [o.list]: data, [o.fetchedAt]: now, [o.loading]: false };
      if (tiles) patch.tilePositionsFromServer = true;
      else patch.lastSyncAt = now;
      this.set(patch);
      writeMirror(o.mirror, data as unknown[]);
      return data;
    } catch (error) {
      if (generation === this.generation) this.set({ [o.loading]: false } as Partial<DataState>);
      if (isSessionExpiredError(error)) return [] as unknown as DataState[L];
      if (!isOnline()) {
        if (tiles && this.state.tilePositionsFetchedAt === null) {
          this.set({ tilePositionsFetchedAt: Date.now() - staleAgeMs });
        }
        return this.state[o.list];
      }
      throw error;
    }
  }

  // --- activities by period -----------------------------------------------------------------------

  fetchActivitiesByDate = (date: string, force = false) => this.fetchPeriod("date", date, force);
  fetchActivitiesByWeek = (date: string, force = false) => this.fetchPeriod("week", date, force);
  fetchActivitiesByMonth = (date: string, force = false) => this.fetchPeriod("month", date, force);

  private async fetchPeriod(kind: PeriodKind, date: string, force: boolean): Promise<Activity[]> {
    const mapName = periodMap[kind];
    const key = `${kind}-${date}`;
    const s = this.state;
    const cached = s[mapName][date];
    if (!hasToken() || s.isLoadingDateData[key]) return cached ?? [];
    const at = s.dateDataFetchedAt[key];
    if (!force && cached && at !== undefined && Date.now() - at < freshnessMs) return cached;
    const generation = this.generation;
    this.set((st) => ({ isLoadingDateData: { ...st.isLoadingDateData, [key]: true } }));
    try {
      const list =
        kind === "date"
          ? await apiClient.getActivitiesByDate(date)
          : kind === "week"
            ? await apiClient.getActivitiesByWeek(date, firstDayOfWeek())
            : await apiClient.getActivitiesByMonth(date);
      if (generation !== this.generation) return list;
      this.set((st) => ({
        [mapName]: { ...st[mapName], [date]: list },
        dateDataFetchedAt: { ...st.dateDataFetchedAt, [key]: Date.now() },
        isLoadingDateData: { ...st.isLoadingDateData, [key]: false },
      }));
      return list;
    } catch (error) {
      if (generation === this.generation) {
        this.set((st) => ({ isLoadingDateData: { ...st.isLoadingDateData, [key]: false } }));
      }
      if (isSessionExpiredError(error)) return [];
      throw error;
    }
  }

  // --- day entries --------------------------------------------------------------------------------

  fetchTimeEntriesByDate = (date: string, force = false): Promise<TimeEntry[]> =>
    this.fetchTimeEntriesStamped(date, force).then((answer) => answer.entries);

  /**
   * A day's entries with the moment their request was sent (the cached list's fetch time), or null
   * when the store could not ask (no session). A request still pending when the day was invalidated is
   * detached: it answers its own callers but no longer fills the cache, and later readers start anew.
   */
  fetchTimeEntriesStamped = (date: string, force = false): Promise<StampedEntries> => {
    const s = this.state;
    const cached = s.timeEntriesByDate[date];
    const at = s.timeEntriesFetchedAt[date];
    if (!hasToken()) return Promise.resolve({ entries: cached ?? [], requestedAt: cached ? (at ?? null) : null });
    const pending = this.pendingDays.get(date);
    if (pending) return pending;
    if (!force && cached && at !== undefined && Date.now() - at < freshnessMs) {
      return Promise.resolve({ entries: cached, requestedAt: at });
    }

    const generation = this.generation;
    const startedAt = Date.now();
    this.set((st) => ({ isLoadingTimeEntries: { ...st.isLoadingTimeEntries, [date]: true } }));
    let request!: Promise<StampedEntries>;
    const settle = (patch: (st: DataState) => Partial<DataState>) => {
      if (generation !== this.generation) return;
      if (this.pendingDays.get(date) === request) {
        this.set(patch);
      } else if (!this.pendingDays.has(date)) {
        this.set((st) => ({ isLoadingTimeEntries: { ...st.isLoadingTimeEntries, [date]: false } }));
      }
    };
    request = (async () => {
      try {
        const entries = await apiClient.getTimeEntriesByDate(date);
        settle((st) => ({
          timeEntriesByDate: { ...st.timeEntriesByDate, [date]: entries },
          timeEntriesFetchedAt: { ...st.timeEntriesFetchedAt, [date]: startedAt },
          isLoadingTimeEntries: { ...st.isLoadingTimeEntries, [date]: false },
        }));
        return { entries, requestedAt: startedAt };
      } catch (error) {
        settle((st) => ({ isLoadingTimeEntries: { ...st.isLoadingTimeEntries, [date]: false } }));
        if (isSessionExpiredError(error)) return { entries: [], requestedAt: null };
        throw error;
      } finally {
        if (this.pendingDays.get(date) === request) this.pendingDays.delete(date);
      }
    })();
    this.pendingDays.set(date, request);
    return request;
  };

  /** Requests of day entries under way no longer fill the cache; the next reader asks again. */
  private detachPendingDays(): void {
    this.pendingDays.clear();
  }

  // --- statistics ---------------------------------------------------------------------------------

  fetchStatistics = async (params: StatisticsParams, force = false): Promise<StatisticsResponse | null> => {
    if (!hasToken()) return null;
    if (params.periodType === "custom" && (!params.startDate || !params.endDate)) return null;
    const key = statisticsKey(params);
    const s = this.state;
    const cached = s.statisticsCache[key] ?? null;
    if (s.isLoadingStatistics[key]) return cached;
    const at = s.statisticsFetchedAt[key];
    if (!force && cached && at !== undefined && Date.now() - at < freshnessMs) return cached;
    const generation = this.generation;
    this.set((st) => ({ isLoadingStatistics: { ...st.isLoadingStatistics, [key]: true } }));
    try {
      const { group, ...rest } = params;
      const answer = await apiClient.getStatistics({ ...rest, groupBy: group });
      if (generation === this.generation) {
        this.set((st) => ({
          statisticsCache: { ...st.statisticsCache, [key]: answer },
          statisticsFetchedAt: { ...st.statisticsFetchedAt, [key]: Date.now() },
          isLoadingStatistics: { ...st.isLoadingStatistics, [key]: false },
        }));
      }
      return answer;
    } catch (error) {
      if (generation === this.generation) {
        this.set((st) => ({ isLoadingStatistics: { ...st.isLoadingStatistics, [key]: false } }));
      }
      if (isSessionExpiredError(error)) return null;
      throw error;
    }
  };

  // --- changes ------------------------------------------------------------------------------------

  addActivity = async (payload: ActivityPayload): Promise<Activity> => {
    const created = await apiClient.createActivity(payload);
    this.set((st) => ({ activities: [...st.activities, created], ...periodsCleared() }));
    return created;
  };

  updateActivity = async (id: number, changes: ActivityPayload): Promise<Activity> => {
    const old = this.state.activities.find((a) => a.id === id);
    if (old) {
      const copy: Activity = { ...old };
      const keys = ["name", "icon", "icon_color", "use_own_color", "parent_id", "trackable", "goal"] as const;
      for (const key of keys) {
        if (key in changes) (copy as Record<string, unknown>)[key] = changes[key];
      }
      if (changes.assignments) {
        const names = new Map(this.state.areas.map((a) => [a.id, a.name]));
        copy.assignments = changes.assignments.map((a) => ({
          category_id: a.category_id,
          category_name: names.get(a.category_id) ?? "",
          percentage: a.percentage,
        }));
      }
      this.set((st) => ({ activities: st.activities.map((a) => (a.id === id ? copy : a)), ...periodsCleared() }));
    }
    try {
      const updated = await apiClient.updateActivity(id, changes);
      this.set((st) => ({ activities: st.activities.map((a) => (a.id === id ? updated : a)) }));
      return updated;
    } catch (error) {
      if (old) this.set((st) => ({ activities: st.activities.map((a) => (a.id === id ? old : a)) }));
      throw error;
    }
  };

  deleteActivity = async (id: number, mode: DeleteActivityMode = "check"): Promise<void> => {
    await apiClient.deleteActivity(id, mode);
    this.detachPendingDays();
    this.set((st) => {
      const gone = descendantIds(st.activities, id);
      return { activities: st.activities.filter((a) => !gone.has(a.id)), ...everyDatedCleared() };
    });
  };

  reorderActivity = async (id: number, newParentId: number | null, newOrder: number) => {
    const answer = await apiClient.reorderActivity(id, newParentId, newOrder);
    const activities = listAnswer<Activity>(answer?.activities, listNames.activities);
    this.set({ activities });
    return { activities, rebalanced: answer.rebalanced };
  };

  addArea = async (payload: CategoryPayload): Promise<Area> => {
    const created = await apiClient.createArea(payload);
    this.set((st) => ({ areas: [...st.areas, created] }));
    return created;
  };

  updateArea = async (id: number, changes: CategoryPayload): Promise<Area> => {
    const old = this.state.areas.find((a) => a.id === id);
    if (old) {
      const merged = { ...old, ...changes } as Area;
      this.set((st) => ({ areas: st.areas.map((a) => (a.id === id ? merged : a)) }));
    }
    try {
      const updated = await apiClient.updateArea(id, changes);
      this.set((st) => ({ areas: st.areas.map((a) => (a.id === id ? updated : a)) }));
      return updated;
    } catch (error) {
      if (old) this.set((st) => ({ areas: st.areas.map((a) => (a.id === id ? old : a)) }));
      throw error;
    }
  };

  deleteArea = async (id: number): Promise<void> => {
    await apiClient.deleteArea(id);
    this.set((st) => ({ areas: st.areas.filter((a) => a.id !== id) }));
  };

  reorderArea = async (id: number, newIndex: number): Promise<{ areas: Area[]; rebalanced: boolean }> => {
    const old = this.state.areas;
    const from = old.findIndex((a) => a.id === id);
    if (from !== -1 && from !== newIndex) {
      const moved = [...old];
      const [item] = moved.splice(from, 1);
      moved.splice(Math.max(0, Math.min(newIndex, moved.length)), 0, item);
      this.set({ areas: moved });
    }
    try {
      const answer = await apiClient.reorderArea(id, newIndex);
      const areas = listAnswer<Area>(answer?.categories, listNames.areas);
      this.set({ areas });
      return { areas, rebalanced: answer.rebalanced };
    } catch (error) {
      this.set({ areas: old });
      if (isSessionExpiredError(error)) return { areas: old, rebalanced: false };
      throw error;
    }
  };

  saveTilePositions = async (positions: TilePosition[]): Promise<TilePosition[]> => {
    const byActivity = new Map<number, TilePosition>();
    for (const p of positions) {
      byActivity.delete(p.activityId);
      byActivity.set(p.activityId, p);
    }
    const saved = listAnswer<TilePosition>(
      await apiClient.saveTilePositions([...byActivity.values()]),
      listNames.tilePositions,
    );
    this.set({ tilePositions: saved, tilePositionsFetchedAt: Date.now(), tilePositionsFromServer: true });
    return saved;
  };

  // --- cache control ------------------------------------------------------------------------------

  refreshAll = async (): Promise<void> => {
    await Promise.all([this.fetchActivities(true), this.fetchAreas(true), this.fetchTilePositions(true)]);
    this.detachPendingDays();
    this.set(everyDatedCleared());
  };

  invalidateCache = (): void => {
    this.detachPendingDays();
    this.set({ activitiesFetchedAt: null, areasFetchedAt: null, ...everyDatedCleared() });
  };

  invalidateDateCache = (): void => {
    this.detachPendingDays();
    this.set({ dateDataFetchedAt: {}, timeEntriesFetchedAt: {}, statisticsFetchedAt: {} });
  };

  /** Moves entries changed elsewhere into every cached day they now overlap, and out of the others. */
  adoptMovedEntries = (entries: TimeEntry[]): void => {
    if (entries.length === 0) return;
    const ids = new Set(entries.map((e) => e.id));
    const now = Date.now();
    // a day asked for before these changes would bring the old times back
    this.detachPendingDays();
    this.set((st) => {
      const days: DayMap<TimeEntry[]> = {};
      const times: DayMap<number> = {};
      for (const [date, list] of Object.entries(st.timeEntriesByDate)) {
        const [dayStart, dayEnd] = dayBounds(date);
        const kept = list.filter((e) => !ids.has(e.id));
        const added = entries.filter((e) => {
          const start = Date.parse(e.start_time);
          const end = e.end_time ? Date.parse(e.end_time) : now;
          return start < dayEnd && end > dayStart;
        });
        days[date] = added.length === 0 && kept.length === list.length ? list : [...kept, ...added].sort(newestFirst);
      }
      for (const date of Object.keys(st.timeEntriesFetchedAt)) times[date] = now;
      return { timeEntriesByDate: days, timeEntriesFetchedAt: times, dateDataFetchedAt: {}, statisticsFetchedAt: {} };
    });
  };

  clearCache = (): void => {
    this.generation += 1;
    this.pendingDays.clear();
    this.set(initialState());
  };

  /** Fills empty lists from the signed-in user's offline mirror; the first fetch still asks the service. */
  hydrateFromCache = async (): Promise<void> => {
    try {
      const userId = currentUserId();
      const generation = this.generation;
      const [activities, categories, tiles] = await Promise.all([
        readMirror<Activity>(mirrorKeys.activities, userId),
        readMirror<Area>(mirrorKeys.categories, userId),
        readMirror<TilePosition>(mirrorKeys.tiles, userId),
      ]);
      let areas = categories;
      if (!areas) {
        areas = await readMirror<Area>(mirrorKeys.areas, userId);
        if (areas) {
          const older = await offlineDb.getMeta<MirrorRecord<Area>>(mirrorKeys.areas);
          if (older) await offlineDb.setMeta(mirrorKeys.categories, older);
        }
      }
      if (generation !== this.generation) return;
      const stale = Date.now() - staleAgeMs;
      this.set((st) => {
        const patch: Partial<DataState> = {};
        if (activities && st.activities.length === 0) {
          patch.activities = normaliseAssignments(activities);
          if (st.activitiesFetchedAt === null) patch.activitiesFetchedAt = stale;
        }
        if (areas && st.areas.length === 0) {
          patch.areas = areas;
          if (st.areasFetchedAt === null) patch.areasFetchedAt = stale;
        }
        if (tiles && st.tilePositions.length === 0) {
          patch.tilePositions = tiles;
          if (st.tilePositionsFetchedAt === null) patch.tilePositionsFetchedAt = stale;
        }
        return patch;
      });
    } catch {
      // without a mirror the window simply starts empty
    }
  };

  setActivities = (activities: Activity[]): void => {
    const now = Date.now();
    this.set({ activities, activitiesFetchedAt: now, lastSyncAt: now });
  };

  /** Adds seconds (negative to take off) to an activity's time today, never below zero. */
  addTrackedTimeToActivity = (activityId: number, seconds: number): void => {
    this.set((st) => ({
      activities: st.activities.map((a) => {
        if (a.id !== activityId) return a;
        const t = a.todayTrackedTime;
        const before = t ? (t.hours || 0) * 3600 + (t.minutes || 0) * 60 + (t.seconds || 0) : 0;
        return { ...a, todayTrackedTime: splitSeconds(Math.max(0, Math.round(before + seconds))) };
      }),
    }));
  };

  updateLastSyncAt = (): void => {
    this.set({ lastSyncAt: Date.now() });
  };
}

/** The window's one data store. */
export const dataStore = new DataStore();

/** Selects from the data store; re-renders only when the selected value changes identity. */
export function useDataStore<T = DataState>(selector: (s: DataState) => T = (s) => s as unknown as T): T {
  const memo = useRef<{ state: DataState; selector: (s: DataState) => T; value: T } | null>(null);
  const snapshot = () => {
    const state = dataStore.getState();
    const m = memo.current;
    if (m && m.state === state && m.selector === selector) return m.value;
    const value = selector(state);
    if (m && Object.is(m.value, value)) {
      memo.current = { state, selector, value: m.value };
      return m.value;
    }
    memo.current = { state, selector, value };
    return value;
  };
  return useSyncExternalStore(dataStore.subscribe, snapshot, snapshot);
}

export type DataStoreView = DataState & DataStore;

const actions = Object.fromEntries(Object.entries(dataStore).filter(([, v]) => typeof v === "function"));

/** The current state with the operations, for callers outside components (sign-in session, tracking engine). */
useDataStore.getState = (): DataStoreView => ({ ...dataStore.getState(), ...actions }) as DataStoreView;

// --- hooks of the catalog pages -------------------------------------------------------------------

/** A page that becomes visible refetches when the last fetch is older than this. */
export const visibleRefetchAfterMs = 5000;

function messageOr(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

function fieldErrorsOf(error: unknown): Record<string, unknown> | undefined {
  return (error as { fieldErrors?: Record<string, unknown> } | null)?.fieldErrors;
}

type ShowToast = ReturnType<typeof useToast>["showToast"];

interface ToastTexts<T> {
  /** The success text, or none; may depend on the answer. */
  success?: string | ((answer: T) => string | undefined);
  /** The failure text used when the error has no message. */
  failure: string;
  /** Failures the caller shows itself (a form's field errors) get no toast. */
  quiet?: (error: unknown) => boolean;
}

/** Runs a change and tells its outcome; the failure is rethrown either way. */
async function told<T>(showToast: ShowToast, run: () => Promise<T>, texts: ToastTexts<T>): Promise<T> {
  let answer: T;
  try {
    answer = await run();
  } catch (error) {
    if (!texts.quiet?.(error)) showToast(messageOr(error, texts.failure), "error");
    throw error;
  }
  const success = typeof texts.success === "function" ? texts.success(answer) : texts.success;
  if (success) showToast(success, "success");
  return answer;
}

const formShowsIt = (error: unknown) => fieldErrorsOf(error) !== undefined;

export function useActivities() {
  const { showToast } = useToast();
  const activities = useDataStore((s) => s.activities);
  const loadingActivities = useDataStore((s) => s.isLoadingActivities);
  const [isSyncing, setSyncing] = useState(false);
  const lastFetch = useRef(0);

  const refetchActivities = useCallback(
    async (silent = true, force = false) => {
      lastFetch.current = Date.now();
      if (silent) setSyncing(true);
      try {
        return await dataStore.fetchActivities(force);
      } catch (error) {
        if (silent) console.error("Failed to refetch activities:", error);
        else showToast(messageOr(error, "Failed to load activities"), "error");
        return dataStore.getState().activities;
      } finally {
        if (silent) setSyncing(false);
      }
    },
    [showToast],
  );

  useEffect(() => {
    if (!hasToken()) return;
    lastFetch.current = Date.now();
    dataStore.fetchActivities().catch((error) => showToast(messageOr(error, "Failed to load activities"), "error"));
  }, [showToast]);

  useEffect(() => {
    const onVisible = () => {
      if (document.visibilityState !== "visible" || !hasToken()) return;
      const last = Math.max(lastFetch.current, dataStore.getState().lastSyncAt);
      if (Date.now() - last <= visibleRefetchAfterMs) return;
      void refetchActivities(true, false);
    };
    document.addEventListener("visibilitychange", onVisible);
    return () => document.removeEventListener("visibilitychange", onVisible);
  }, [refetchActivities]);

  const addActivity = useCallback(
    (payload: ActivityPayload) =>
      told(showToast, () => dataStore.addActivity(payload), {
        success: "Activity created",
        failure: "Failed to create activity",
        quiet: formShowsIt,
      }),
    [showToast],
  );

  const updateActivity = useCallback(
    (id: number, changes: ActivityPayload) =>
      told(showToast, () => dataStore.updateActivity(id, changes), {
        success: "Activity updated",
        failure: "Failed to update activity",
        quiet: formShowsIt,
      }),
    [showToast],
  );

  const deleteActivity = useCallback(
    (id: number, mode: DeleteActivityMode = "check") =>
      told(showToast, () => dataStore.deleteActivity(id, mode), {
        success: mode === "soft" ? "Activity removed (history kept)" : "Activity deleted",
        failure: "Failed to delete activity",
        // the service asks which deletion to make; the page offers the choice
        quiet: (error) => "time_entry_count" in (fieldErrorsOf(error) ?? {}),
      }),
    [showToast],
  );

  const reorderActivity = useCallback(
    (id: number, newParentId: number | null, newOrder: number) =>
      told(showToast, () => dataStore.reorderActivity(id, newParentId, newOrder), {
        success: (answer) => (answer.rebalanced ? "Activity reordered (rebalanced)" : undefined),
        failure: "Failed to reorder activity",
      }),
    [showToast],
  );

  return {
    activities,
    loadingActivities,
    isSyncing,
    addActivity,
    updateActivity,
    deleteActivity,
    reorderActivity,
    refetchActivities,
  };
}

export function useAreas() {
  const { showToast } = useToast();
  const areas = useDataStore((s) => s.areas);
  const loadingAreas = useDataStore((s) => s.isLoadingAreas);

  useEffect(() => {
    if (!hasToken()) return;
    dataStore.fetchAreas().catch((error) => showToast(messageOr(error, "Failed to load areas"), "error"));
  }, [showToast]);

  const addArea = useCallback(
    (payload: CategoryPayload) =>
      told(showToast, () => dataStore.addArea(payload), {
        success: "Area created",
        failure: "Failed to create area",
        quiet: formShowsIt,
      }),
    [showToast],
  );

  const updateArea = useCallback(
    (id: number, changes: CategoryPayload) =>
      // The category form closes before the answer, so a refusal always shows here, field errors too.
      told(showToast, () => dataStore.updateArea(id, changes), {
        success: "Area updated",
        failure: "Failed to update area",
      }),
    [showToast],
  );

  const deleteArea = useCallback(
    (id: number) =>
      told(showToast, () => dataStore.deleteArea(id), { success: "Area deleted", failure: "", quiet: () => true }),
    [showToast],
  );

  const reorderArea = useCallback(
    (id: number, newIndex: number) =>
      told(showToast, () => dataStore.reorderArea(id, newIndex), { failure: "Failed to reorder area" }),
    [showToast],
  );

  return { areas, loadingAreas, addArea, updateArea, deleteArea, reorderArea };
}
