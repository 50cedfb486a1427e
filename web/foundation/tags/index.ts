// The tag list, the tag filter and the answer cache of the window.
export { hasTagsEnabled, tagFilter, tagStore } from "./pageStores";
export { compareTags, createTagStore, TAG_RECHECK_MS } from "./tagStore";
export type { TagFetcher, TagStore } from "./tagStore";
export { createTagFilter, tagsMatch } from "./tagFilter";
export type { TagFilter, TagMatch } from "./tagFilter";
export { answerCache, answerCacheKey, answerCachePrefix } from "./answerCache";
export { useTags } from "./useTags";
export type { TagsValue } from "./useTags";
