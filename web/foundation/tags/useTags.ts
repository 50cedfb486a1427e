"use client";
// The user's tags for a view: the window's list, loaded on first use and rechecked when the window
// comes back into focus, with the changes that keep the list in step with the service.
import { useCallback, useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { apiClient } from "../api/client";
import type { Tag } from "../api/records";
import { useAuth } from "../session/auth";
import { tagStore } from "./pageStores";
import { TAG_RECHECK_MS } from "./tagStore";

const fetchTags = () => apiClient.getTags();
const emptyTags: Tag[] = [];

export interface TagsValue {
  tags: Tag[];
  ready: boolean;
  error: string | null;
  refresh(): Promise<Tag[]>;
  recheck(): Promise<Tag[]>;
  create(name: string, color?: string): Promise<Tag>;
  update(id: number, changes: { name?: string; color?: string }): Promise<Tag>;
  remove(id: number): Promise<{ merged_entry_ids: number[] }>;
}

export function useTags(enabled = true): TagsValue {
  const { isAuthenticated } = useAuth();
  const active = enabled && isAuthenticated;
  const tags = useSyncExternalStore(tagStore.subscribe, tagStore.list, () => emptyTags);
  const [settled, setSettled] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (!active) return;
    let live = true;
    tagStore.load(fetchTags).then(
      () => {
        if (live) setError(null);
      },
      (failure: unknown) => {
        if (live) setError(failure instanceof Error && failure.message ? failure.message : "Could not load your tags");
      },
    ).finally(() => {
      if (live) setSettled(true);
    });
    return () => {
      live = false;
      // The next activation (another sign-in) waits for its own first load.
      setSettled(false);
      setError(null);
    };
  }, [active]);

  useEffect(() => {
    if (!active) return;
    const recheck = () => {
      if (document.visibilityState === "hidden") return;
      tagStore.recheck(fetchTags, TAG_RECHECK_MS).catch(() => undefined);
    };
    window.addEventListener("focus", recheck);
    document.addEventListener("visibilitychange", recheck);
    return () => {
      window.removeEventListener("focus", recheck);
      document.removeEventListener("visibilitychange", recheck);
    };
  }, [active]);

  const refresh = useCallback(() => tagStore.load(fetchTags, true), []);
  const recheck = useCallback(() => tagStore.recheck(fetchTags, TAG_RECHECK_MS), []);
  const create = useCallback(async (name: string, color?: string) => {
    const tag = await apiClient.createTag(name, color);
    tagStore.upsert(tag);
    return tag;
  }, []);
  const update = useCallback(async (id: number, changes: { name?: string; color?: string }) => {
    const tag = await apiClient.updateTag(id, changes);
    tagStore.upsert(tag);
    return tag;
  }, []);
  const remove = useCallback(async (id: number) => {
    const answer = await apiClient.deleteTag(id);
    tagStore.remove(id);
    return answer;
  }, []);

  const ready = !active || settled || tagStore.isLoaded();
  return useMemo(
    () => ({ tags, ready, error, refresh, recheck, create, update, remove }),
    [tags, ready, error, refresh, recheck, create, update, remove],
  );
}
