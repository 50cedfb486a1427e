import { act, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { apiClient } from "../api/client";
import type { Tag, UserProfile } from "../api/records";
import { setApiReachable } from "../connectivity";
import { pageLocation } from "../navigation";
import { AuthProvider, useAuth } from "../session/auth";
import { storeSignedInSession } from "../testing/session";
import { answerCache, createTagFilter, createTagStore, tagFilter, tagStore, useTags } from "./index";

vi.mock("next/navigation", () => ({ useRouter: () => ({ push: vi.fn(), replace: vi.fn(), back: vi.fn() }) }));

const tag = (id: number, name: string): Tag => ({ id, name, color: "#123456" });

/** A fetcher whose answers the test hands out one by one. */
function controlledFetcher() {
  const calls: { resolve: (tags: Tag[]) => void; reject: (e: Error) => void }[] = [];
  const fetcher = () => new Promise<Tag[]>((resolve, reject) => calls.push({ resolve, reject }));
  return { fetcher, calls };
}

describe("tag list", () => {
  it.each([
    ["case and then id", [tag(3, "beta"), tag(2, "Alpha"), tag(1, "alpha")], [1, 2, 3]],
    ["accents count as their letter", [tag(1, "zeta"), tag(2, "Éclair"), tag(3, "eagle")], [3, 2, 1]],
    ["an answer that is no list is empty", null as unknown as Tag[], []],
  ])("sorts by name: %s", async (_case, answer, ids) => {
    const store = createTagStore();
    await store.load(() => Promise.resolve(answer));
    expect(store.list().map((t) => t.id)).toEqual(ids);
    expect(store.isLoaded()).toBe(true);
  });

  it("asks once for overlapping loads, again only when forced, and rechecks after five seconds", async () => {
    let now = 1_000;
    const store = createTagStore(() => now);
    const fetcher = vi.fn(() => Promise.resolve([tag(1, "a")]));
    await Promise.all([store.load(fetcher), store.load(fetcher)]);
    await store.load(fetcher);
    expect(fetcher).toHaveBeenCalledTimes(1);
    const steps: [number, number][] = [
      [1_000, 1], // focus right after the load
      [4_999, 1], // still within five seconds
      [5_000, 2], // five seconds: ask again
      [6_000, 2],
    ];
    for (const [elapsed, calls] of steps) {
      now = 1_000 + elapsed;
      await store.recheck(fetcher);
      expect(fetcher, `after ${elapsed} ms`).toHaveBeenCalledTimes(calls);
    }
    await store.load(fetcher, true);
    expect(fetcher).toHaveBeenCalledTimes(3);
  });

  it("keeps a failed load out of the list and asks again next time", async () => {
    const store = createTagStore();
    await expect(store.load(() => Promise.reject(new Error("down")))).rejects.toThrow("down");
    expect(store.isLoaded()).toBe(false);
    await store.load(() => Promise.resolve([tag(4, "x")]));
    expect(store.list().map((t) => t.id)).toEqual([4]);
  });

  it.each([
    {
      name: "an answer asked for before a reset never fills the list after it",
      run: async (store: ReturnType<typeof createTagStore>, f: ReturnType<typeof controlledFetcher>) => {
        const old = store.load(f.fetcher);
        store.reset();
        f.calls[0].resolve([tag(1, "previous user's")]);
        await old;
      },
      ids: [] as number[],
      loaded: false,
    },
    {
      name: "an older answer arriving after a forced newer one is dropped",
      run: async (store: ReturnType<typeof createTagStore>, f: ReturnType<typeof controlledFetcher>) => {
        const first = store.load(f.fetcher);
        const second = store.load(f.fetcher, true);
        f.calls[1].resolve([tag(1, "a"), tag(2, "b")]);
        await second;
        f.calls[0].resolve([tag(1, "a")]);
        await first;
      },
      ids: [1, 2],
      loaded: true,
    },
    {
      name: "a tag made while the list loads stays in it, and a removed one stays out",
      run: async (store: ReturnType<typeof createTagStore>, f: ReturnType<typeof controlledFetcher>) => {
        const load = store.load(f.fetcher);
        store.upsert(tag(9, "new"));
        store.remove(2);
        f.calls[0].resolve([tag(2, "gone"), tag(1, "old")]);
        await load;
      },
      ids: [9, 1],
      loaded: true,
    },
  ])("$name", async ({ run, ids, loaded }) => {
    const store = createTagStore();
    const f = controlledFetcher();
    await run(store, f);
    expect(store.list().map((t) => t.id)).toEqual(ids);
    expect(store.isLoaded()).toBe(loaded);
  });

  it("upserts in order and tells its listeners", () => {
    const store = createTagStore();
    const heard = vi.fn();
    store.subscribe(heard);
    store.upsert(tag(2, "m"));
    store.upsert(tag(1, "z"));
    store.upsert(tag(1, "a"));
    expect(store.list()).toEqual([tag(1, "a"), tag(2, "m")]);
    expect(heard).toHaveBeenCalledTimes(3);
  });
});

describe("tag filter", () => {
  it("keeps the selection sorted and distinct, and tells only real changes", () => {
    const filter = createTagFilter();
    const heard = vi.fn();
    filter.subscribe(heard);
    filter.setSelected([5, 3, 5]);
    filter.setSelected([3, 5]);
    expect(filter.selected()).toEqual([3, 5]);
    filter.toggle(4);
    filter.toggle(5);
    expect(filter.selected()).toEqual([3, 4]);
    filter.setMatch("any");
    filter.setMatch("all");
    filter.prune([4, 8]);
    expect(filter.selected()).toEqual([4]);
    filter.reset();
    filter.reset();
    expect([filter.selected(), filter.match()]).toEqual([[], "any"]);
    // 5,3 / toggle 4 / toggle 5 / all / prune / reset
    expect(heard).toHaveBeenCalledTimes(6);
  });

  const carrying = (...ids: number[]) => ids.map((tag_id) => ({ tag_id }));
  it.each([
    ["nothing chosen passes everything", [], "any", [], true],
    ["an entry without tags fails a chosen tag", [1], "any", [], false],
    ["any: one of the chosen", [1, 2], "any", carrying(1), true],
    ["all: one of two is not enough", [1, 2], "all", carrying(1), false],
    ["all: both", [1, 2], "all", carrying(2, 1, 7), true],
    ["any: none of the chosen", [1, 2], "any", carrying(3), false],
  ] as const)("%s", (_case, selected, match, tags, expected) => {
    const filter = createTagFilter();
    expect(filter.entryMatches(tags, selected, match)).toBe(expected);
    filter.setSelected(selected);
    filter.setMatch(match);
    expect(filter.entryMatches(tags)).toBe(expected);
  });
});

describe("answer cache", () => {
  afterEach(() => localStorage.clear());

  it.each([
    ["user 7's answer", "agreements", 7, { owed: true }],
    ["another user's answer for the same name", "agreements", 8, null],
    ["no user", "agreements", null, null],
    ["an empty user id", "agreements", "", null],
    ["a value that does not parse", "broken", 7, null],
    ["another name", "supportConversations", 7, null],
  ])("reads %s", (_case, name, userId, expected) => {
    answerCache.write("agreements", 7, { owed: true });
    answerCache.write("agreements", null, { owed: false });
    localStorage.setItem("lastAnswer:broken:7", "{not json");
    expect(answerCache.read(name, userId)).toEqual(expected);
  });

  it("writes under the per-user key, and clearAll removes only its keys", () => {
    answerCache.write("supportConversations", 12, [{ id: 1 }]);
    localStorage.setItem("theme", "dark");
    expect(localStorage.getItem("lastAnswer:supportConversations:12")).toBe('[{"id":1}]');
    answerCache.clearAll();
    expect(localStorage.getItem("lastAnswer:supportConversations:12")).toBeNull();
    expect(localStorage.getItem("theme")).toBe("dark");
  });

  it("ignores a full storage", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("QuotaExceededError");
    });
    expect(() => answerCache.write("agreements", 7, { a: 1 })).not.toThrow();
  });
});

describe("useTags in a session", () => {
  const user = { id: 7, email: "ann@example.com", tags_enabled: true } as UserProfile;
  const wrapper = ({ children }: { children: ReactNode }) => <AuthProvider>{children}</AuthProvider>;

  beforeEach(() => {
    localStorage.clear();
    setApiReachable(true);
    tagStore.reset();
    tagFilter.reset();
    storeSignedInSession(user);
    vi.spyOn(apiClient, "logout").mockResolvedValue(undefined as never);
    vi.spyOn(pageLocation, "assign").mockImplementation(() => {});
  });

  it("loads once, rechecks on focus only after five seconds, and a sign-out empties every tag store", async () => {
    let now = Date.parse("2026-03-02T10:00:00Z");
    vi.spyOn(Date, "now").mockImplementation(() => now);
    const getTags = vi.spyOn(apiClient, "getTags").mockResolvedValue([tag(2, "urgent"), tag(1, "deep-work")]);
    const { result } = renderHook(() => ({ tags: useTags(), auth: useAuth() }), { wrapper });
    await waitFor(() => expect(result.current.tags.ready).toBe(true));
    expect(result.current.tags.tags.map((t) => t.name)).toEqual(["deep-work", "urgent"]);

    const focus = async () => {
      await act(async () => {
        window.dispatchEvent(new Event("focus"));
      });
    };
    await focus();
    now += 4_000;
    await focus();
    expect(getTags).toHaveBeenCalledTimes(1);
    now += 1_500;
    await focus();
    expect(getTags).toHaveBeenCalledTimes(2);

    tagFilter.setSelected([1]);
    answerCache.write("agreements", 7, { owed: false });
    await act(() => result.current.auth.logout());
    expect(result.current.tags.tags).toEqual([]);
    expect(tagStore.isLoaded()).toBe(false);
    expect(tagFilter.selected()).toEqual([]);
    expect(answerCache.read("agreements", 7)).toBeNull();
  });

  it("reports a failed first load as ready with its message, and asks nothing while disabled", async () => {
    const getTags = vi.spyOn(apiClient, "getTags").mockRejectedValue(new Error(""));
    const { result, rerender } = renderHook(({ on }) => useTags(on), { wrapper, initialProps: { on: false } });
    expect(result.current.ready).toBe(true);
    await waitFor(() => expect(apiClient.getProfile).toHaveBeenCalled());
    expect(getTags).not.toHaveBeenCalled();
    rerender({ on: true });
    await waitFor(() => expect(result.current.error).toBe("Could not load your tags"));
    expect(result.current.ready).toBe(true);
  });

  it("creates, renames and deletes through the service and keeps the list in order", async () => {
    vi.spyOn(apiClient, "getTags").mockResolvedValue([tag(1, "b")]);
    const create = vi.spyOn(apiClient, "createTag").mockResolvedValue(tag(5, "a"));
    vi.spyOn(apiClient, "updateTag").mockResolvedValue(tag(1, "c"));
    vi.spyOn(apiClient, "deleteTag").mockResolvedValue({ merged_entry_ids: [4] });
    const { result } = renderHook(() => useTags(), { wrapper });
    await waitFor(() => expect(result.current.tags).toHaveLength(1));
    await act(() => result.current.create("a"));
    expect(create).toHaveBeenCalledWith("a", undefined);
    expect(result.current.tags.map((t) => t.name)).toEqual(["a", "b"]);
    await act(() => result.current.update(1, { name: "c" }));
    expect(result.current.tags.map((t) => t.name)).toEqual(["a", "c"]);
    let answer: unknown;
    await act(async () => {
      answer = await result.current.remove(5);
    });
    expect(answer).toEqual({ merged_entry_ids: [4] });
    expect(result.current.tags.map((t) => t.id)).toEqual([1]);
  });
});
