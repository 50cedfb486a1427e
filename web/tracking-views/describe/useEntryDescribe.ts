"use client";
// The draft of a running entry's note, tags and kept flags, and its save through the tracking engine
// (to the service, or into the entry's offline segment).
import { useCallback, useMemo, useRef, useState } from "react";
import type { EntryTag, TimeEntry } from "@/foundation/api/records";
import { tagStore, useTags } from "@/foundation/tags";
import { useTimeTracking } from "@/tracking";
import { entryTagsOf } from "./noteTags";

type DescribedEntry = Pick<TimeEntry, "id" | "activity_id" | "start_time"> &
  Partial<Pick<TimeEntry, "note" | "note_kept_with_activity" | "tags" | "tags_kept_with_activity">>;

interface Shown {
  note: string;
  tags: EntryTag[];
  noteKept: boolean;
  tagsKept: boolean;
}

interface Draft {
  note: string;
  tagIds: number[];
  noteKept: boolean;
  tagsKept: boolean;
}

const shownOf = (entry: DescribedEntry | null | undefined): Shown => ({
  note: entry?.note ?? "",
  tags: entry?.tags ?? [],
  noteKept: entry?.note_kept_with_activity === true,
  tagsKept: entry?.tags_kept_with_activity === true,
});

const draftOf = (shown: Shown): Draft => ({
  note: shown.note,
  tagIds: shown.tags.map((t) => t.tag_id),
  noteKept: shown.noteKept,
  tagsKept: shown.tagsKept,
});

/** What makes the shown values follow the entry. */
const entryKey = (entry: DescribedEntry | null | undefined) =>
  entry
    ? JSON.stringify([entry.id, entry.note ?? "", entry.note_kept_with_activity === true, (entry.tags ?? []).map((t) => t.tag_id), entry.tags_kept_with_activity === true])
    : "";

export function useEntryDescribe(entry: DescribedEntry | null | undefined, tagsEnabled: boolean, userId: number | null | undefined) {
  const { saveEntryDetails } = useTimeTracking();
  const { tags: userTags } = useTags(tagsEnabled);
  const [shown, setShown] = useState<Shown>(() => shownOf(entry));
  const [draft, setDraft] = useState<Draft>(() => draftOf(shownOf(entry)));
  const [dirty, setDirty] = useState(false);
  const [saving, setSaving] = useState(false);

  // Follow the entry (adjusting state while rendering, so no stale frame is painted).
  const key = entryKey(entry);
  const [seen, setSeen] = useState({ key, id: entry?.id ?? null });
  if (seen.key !== key) {
    const next = shownOf(entry);
    const idChanged = seen.id !== (entry?.id ?? null);
    setSeen({ key, id: entry?.id ?? null });
    setShown(next);
    if (idChanged || !dirty) {
      setDraft(draftOf(next));
      setDirty(false);
    }
  }

  const latest = useRef({ entry, draft, shown, userTags, tagsEnabled, userId });
  latest.current = { entry, draft, shown, userTags, tagsEnabled, userId };

  const edit = useCallback(<K extends keyof Draft>(field: K, value: Draft[K]) => {
    setDraft((d) => ({ ...d, [field]: value }));
    setDirty(true);
  }, []);

  const save = useCallback(async (): Promise<boolean> => {
    const { entry: target, draft: d, shown: s, userTags: list, tagsEnabled: enabled, userId: user } = latest.current;
    if (!target) return false;
    const tags = entryTagsOf(d.tagIds, list, s.tags, enabled && tagStore.isLoaded());
    const note = d.note.trim();
    const saved: Shown = { note, tags, noteKept: d.noteKept && note !== "", tagsKept: d.tagsKept && tags.length > 0 };
    setSaving(true);
    try {
      await saveEntryDetails(target, { note, noteKept: saved.noteKept, tags, tagsKept: saved.tagsKept }, user ?? undefined);
      setShown(saved);
      setDraft(draftOf(saved));
      setDirty(false);
      return true;
    } catch {
      return false;
    } finally {
      setSaving(false);
    }
  }, [saveEntryDetails]);

  return useMemo(
    () => ({
      shownNote: shown.note,
      shownTags: shown.tags,
      draftNote: draft.note,
      draftNoteKept: draft.noteKept,
      draftTags: draft.tagIds,
      draftTagsKept: draft.tagsKept,
      setDraftNote: (note: string) => edit("note", note),
      setDraftNoteKept: (kept: boolean) => edit("noteKept", kept),
      setDraftTags: (ids: number[]) => edit("tagIds", ids),
      setDraftTagsKept: (kept: boolean) => edit("tagsKept", kept),
      saving,
      save,
    }),
    [shown, draft, saving, save, edit],
  );
}
