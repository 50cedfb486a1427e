// The tags the history and report views filter by, shared by every view of the window for the
// page's life, and the rule by which an entry matches them.
import type { TagMatch } from "../api/client";
import type { EntryTag } from "../api/records";
import { listenerSet } from "../listeners";

export type { TagMatch };

function normalise(ids: ReadonlyArray<number>): number[] {
  return [...new Set(ids.filter((id) => Number.isInteger(id)))].sort((a, b) => a - b);
}

function sameIds(a: ReadonlyArray<number>, b: ReadonlyArray<number>): boolean {
  return a.length === b.length && a.every((id, i) => id === b[i]);
}

/** Whether an entry's tags pass the chosen ids under the match. */
export function tagsMatch(
  entryTags: ReadonlyArray<Pick<EntryTag, "tag_id">> | null | undefined,
  selected: ReadonlyArray<number>,
  match: TagMatch,
): boolean {
  if (selected.length === 0) return true;
  if (!entryTags || entryTags.length === 0) return false;
  const carried = new Set(entryTags.map((t) => t.tag_id));
  return match === "all" ? selected.every((id) => carried.has(id)) : selected.some((id) => carried.has(id));
}

export function createTagFilter() {
  const { notify, subscribe } = listenerSet();
  let selected: number[] = [];
  let match: TagMatch = "any";

  function setSelected(ids: ReadonlyArray<number>): void {
    const next = normalise(ids);
    if (sameIds(next, selected)) return;
    selected = next;
    notify();
  }

  return {
    selected: (): number[] => selected,
    match: (): TagMatch => match,
    setSelected,
    toggle(id: number): void {
      setSelected(selected.includes(id) ? selected.filter((x) => x !== id) : [...selected, id]);
    },
    setMatch(next: TagMatch): void {
      if (next === match) return;
      match = next;
      notify();
    },
    reset(): void {
      if (selected.length === 0 && match === "any") return;
      selected = [];
      match = "any";
      notify();
    },
    /** Drops chosen ids that are no longer among the user's tags. */
    prune(existing: ReadonlyArray<number>): void {
      const known = new Set(existing);
      setSelected(selected.filter((id) => known.has(id)));
    },
    subscribe,
    entryMatches(
      entryTags: ReadonlyArray<Pick<EntryTag, "tag_id">> | null | undefined,
      ids: ReadonlyArray<number> = selected,
      how: TagMatch = match,
    ): boolean {
      return tagsMatch(entryTags, ids, how);
    },
  };
}

export type TagFilter = ReturnType<typeof createTagFilter>;
