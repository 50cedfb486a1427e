// What the other features use of the tracking views: the activity picker and selector, and the note
// and tag editors.
export { ActivityPicker, ActivitySelector } from "./picker";
export type { ActivityPickerProps, ActivitySelectorProps, PickerActivity, PickerView } from "./picker";
export { EntryTags, NoteBox, TagChooser, tallestContentHeight, useEntryDescribe } from "./describe";
export type { EntryTagsProps, NoteBoxProps, TagChooserProps } from "./describe";
