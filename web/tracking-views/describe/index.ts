export { NoteBox } from "./NoteBox";
export type { NoteBoxProps } from "./NoteBox";
export { TagChooser } from "./TagChooser";
export type { TagChooserProps } from "./TagChooser";
export { EntryTags } from "./EntryTags";
export type { EntryTagsProps } from "./EntryTags";
export { useEntryDescribe } from "./useEntryDescribe";
export { tallestContentHeight } from "./noteTags";
