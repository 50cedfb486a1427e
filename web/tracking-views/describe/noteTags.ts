// The arithmetic of the note and tag editors: the "#" query under the caret, the tag options it
// offers, taking one into the text, the draft's tags as an entry carries them, and box heights.
import type { EntryTag, Tag } from "@/foundation/api/records";
import { trackingLimits } from "@/tracking";

export const DEFAULT_TAG_COLOR = "#3b82f6";
export const TAG_LIMIT_TEXT = `${trackingLimits.maxTags} is the most`;
export const AT_TAG_LIMIT_TEXT = "That is as many tags as one stretch can carry";

export interface HashTagQuery {
  /** Index of the "#". */
  start: number;
  /** The text between the "#" and the caret. */
  query: string;
}

/** The "#" query ending at the caret: the "#" must begin the text or follow white space. */
export function hashTagQuery(text: string, caret: number): HashTagQuery | null {
  for (let i = Math.min(caret, text.length) - 1; i >= 0; i--) {
    const ch = text[i];
    if (/\s/.test(ch)) return null;
    if (ch === "#") {
      if (i > 0 && !/\s/.test(text[i - 1])) return null;
      return { start: i, query: text.slice(i + 1, caret) };
    }
  }
  return null;
}

/** The text with the "#" and its query taken out, and where the caret goes. */
export function withoutQuery(text: string, found: HashTagQuery, caret: number): { text: string; caret: number } {
  return { text: text.slice(0, found.start) + text.slice(caret), caret: found.start };
}

const byName = (tags: ReadonlyArray<Tag>, text: string) => {
  const needle = text.trim().toLowerCase();
  return needle === "" ? [...tags] : tags.filter((t) => t.name.toLowerCase().includes(needle));
};

/** Whether a tag of this name may be made: a new name, room for one more tag, the service reachable. */
export function canCreateTag(tags: ReadonlyArray<Tag>, chosenCount: number, text: string, online: boolean): boolean {
  const name = text.trim();
  if (name === "" || name.length > trackingLimits.tagNameMaxLength) return false;
  if (!online || chosenCount >= trackingLimits.maxTags) return false;
  return !tags.some((t) => t.name.toLowerCase() === name.toLowerCase());
}

export interface NoteTagOptions {
  tags: Tag[];
  /** The name to make, when a "create" option is offered. */
  create: string | null;
  /** What the hint says when there is no option. */
  message: string;
}

export function noteTagOptions(
  tags: ReadonlyArray<Tag>,
  chosen: ReadonlyArray<number>,
  query: string,
  online: boolean,
): NoteTagOptions {
  const full = chosen.length >= trackingLimits.maxTags;
  const taken = new Set(chosen);
  return {
    tags: full ? [] : byName(tags, query).filter((t) => !taken.has(t.id)),
    create: canCreateTag(tags, chosen.length, query, online) ? query.trim() : null,
    message: full ? AT_TAG_LIMIT_TEXT : online ? "No tag by that name" : "Only the tags this device already knows",
  };
}

/** The tags of the chooser's list for a search text (all for an empty one). */
export const chooserTags = byName;

/**
 * The draft's tag ids as an entry carries them: in the order of the user's list. An id the list does
 * not know (tags switched off, or the list not loaded) keeps the entry's own copy, so a save of the
 * note alone never takes tags off the entry; once the list is loaded, its word is final.
 */
export function entryTagsOf(
  ids: ReadonlyArray<number>,
  userTags: ReadonlyArray<Tag>,
  entryTags: ReadonlyArray<EntryTag>,
  listIsFinal: boolean,
): EntryTag[] {
  const wanted = new Set(ids);
  const known = userTags.filter((t) => wanted.has(t.id)).map((t) => ({ tag_id: t.id, name: t.name, color: t.color }));
  if (listIsFinal) return known;
  const listed = new Set(userTags.map((t) => t.id));
  const kept = entryTags.filter((t) => wanted.has(t.tag_id) && !listed.has(t.tag_id));
  return [...known, ...kept];
}

interface Measured {
  scrollHeight: number;
  offsetHeight: number;
  clientHeight: number;
}

/** The tallest content among the boxes (scroll height plus the vertical border), none for no boxes. */
export function tallestContentHeight(boxes: ReadonlyArray<Measured | null | undefined>): number | undefined {
  let tallest: number | undefined;
  for (const box of boxes) {
    if (!box) continue;
    const height = box.scrollHeight + Math.max(0, box.offsetHeight - box.clientHeight);
    if (tallest === undefined || height > tallest) tallest = height;
  }
  return tallest;
}
