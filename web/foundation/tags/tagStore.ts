// The user's tags for the whole window: loaded once, rechecked briefly on focus, kept sorted by name.
// The note and tag editors, the history filter and the settings page all read this one list.
import type { Tag } from "../api/records";
import { listenerSet } from "../listeners";

export const TAG_RECHECK_MS = 5000;

const collator = typeof Intl !== "undefined" ? new Intl.Collator(undefined, { sensitivity: "base" }) : null;

/** By name in the user's locale, ignoring case and accents; equal names by id. */
export function compareTags(a: Tag, b: Tag): number {
  const byName = collator ? collator.compare(a.name, b.name) : a.name.localeCompare(b.name);
  return byName || a.id - b.id;
}

export type TagFetcher = () => Promise<Tag[]>;

type Change = { kind: "upsert"; tag: Tag } | { kind: "remove"; id: number };

export function createTagStore(now: () => number = () => Date.now()) {
  const { notify, subscribe } = listenerSet();
  let tags: Tag[] = [];
  let loaded = false;
  let loadedAt = 0;
  let pending: Promise<Tag[]> | null = null;
  // Every reset starts a new generation: an answer asked for before a sign-out never fills the list
  // of whoever signs in next.
  let generation = 0;
  let lastStarted = 0;
  let lastStored = 0;
  // Local changes made while a load is under way: the answer was computed before them, so they are
  // applied again on top of it.
  let changes: { seq: number; change: Change }[] = [];
  let changeSeq = 0;

  function apply(list: Tag[], change: Change): Tag[] {
    if (change.kind === "remove") return list.filter((t) => t.id !== change.id);
    return [...list.filter((t) => t.id !== change.tag.id), change.tag].sort(compareTags);
  }

  function start(fetcher: TagFetcher): Promise<Tag[]> {
    const gen = generation;
    const seq = ++lastStarted;
    const since = changeSeq;
    const settle = () => {
      if (pending === request) pending = null;
      if (!pending) changes = [];
    };
    const request: Promise<Tag[]> = fetcher().then(
      (answer) => {
        const stale = gen !== generation || seq < lastStored;
        let list = [...(Array.isArray(answer) ? answer : [])].sort(compareTags);
        for (const c of changes) if (c.seq > since) list = apply(list, c.change);
        settle();
        if (stale) return tags;
        tags = list;
        loaded = true;
        lastStored = seq;
        loadedAt = now();
        notify();
        return tags;
      },
      (failure: unknown) => {
        settle();
        throw failure;
      },
    );
    pending = request;
    return request;
  }

  function change(c: Change) {
    tags = apply(tags, c);
    if (pending) changes.push({ seq: ++changeSeq, change: c });
    notify();
  }

  return {
    load(fetcher: TagFetcher, force = false): Promise<Tag[]> {
      if (!force && loaded) return Promise.resolve(tags);
      if (!force && pending) return pending;
      return start(fetcher);
    },
    recheck(fetcher: TagFetcher, maxAgeMs = TAG_RECHECK_MS): Promise<Tag[]> {
      if (loaded && now() - loadedAt < maxAgeMs) return Promise.resolve(tags);
      return pending ?? start(fetcher);
    },
    upsert(tag: Tag): void {
      change({ kind: "upsert", tag });
    },
    remove(id: number): void {
      change({ kind: "remove", id });
    },
    reset(): void {
      generation += 1;
      tags = [];
      loaded = false;
      loadedAt = 0;
      pending = null;
      changes = [];
      notify();
    },
    subscribe,
    list: (): Tag[] => tags,
    isLoaded: (): boolean => loaded,
  };
}

export type TagStore = ReturnType<typeof createTagStore>;
