// The tracking views' public face for other features (the history, the reports, the settings): the
// activity icon, live time, the period tabs, the activity picker and selector, and the note and tag
// editors.
export { ActivityIcon } from "./icons/ActivityIcon";
export type { ActivityIconProps } from "./icons/ActivityIcon";
export { sharedSecondClock, useFirstSeenMap, useNow } from "./liveTime";
export { TimePeriodTabs, timePeriods } from "./track/TimePeriodTabs";
export type { PeriodChoice } from "./track/TimePeriodTabs";
export { ActivityPicker, ActivitySelector } from "./picker";
export type { ActivityPickerProps, ActivitySelectorProps, PickerActivity, PickerView } from "./picker";
export { EntryTags, NoteBox, TagChooser, tallestContentHeight, useEntryDescribe } from "./describe";
export type { EntryTagsProps, NoteBoxProps, TagChooserProps } from "./describe";
