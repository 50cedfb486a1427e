// This window's tag list and tag filter. Both are emptied whenever the session ends, so the next user
// of the window starts without them.
import type { UserProfile } from "../api/records";
import { onSessionEnd } from "../session/auth";
import { createTagFilter } from "./tagFilter";
import { createTagStore } from "./tagStore";

export const tagStore = createTagStore();
export const tagFilter = createTagFilter();

onSessionEnd(() => {
  tagStore.reset();
  tagFilter.reset();
});

/** Tags are on only when the account says so explicitly. */
export function hasTagsEnabled(user: Pick<UserProfile, "tags_enabled"> | null | undefined): boolean {
  return user?.tags_enabled === true;
}
