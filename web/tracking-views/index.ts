// The tracking views' public face for other features (the history, the reports, the settings, the
// floating panel) and the frame: the activity icon, live time and goals, the period tabs, the activity
// picker and selector, the note and tag editors, and the tracking band.
export { ActivityIcon } from "./icons/ActivityIcon";
export type { ActivityIconProps } from "./icons/ActivityIcon";
export { sharedSecondClock, useFirstSeenMap, useNow } from "./liveTime";
export { TimePeriodTabs, timePeriods } from "./track/TimePeriodTabs";
export type { PeriodChoice } from "./track/TimePeriodTabs";
export { GoalLeftLabel, GoalMetBadge } from "./GoalLabels";
export { goalProgress, goalRemainingShort, goalRemainingText, goalTargetForDay } from "./goals";
export { todayTotalSeconds, trackedSeconds, useChangedAt, useFirstSeen } from "./liveTime";
export { TrackingBand, TrackingBandSpacer, BAND_ROWS_SHOWN, useTrackingBandVisible } from "./band/TrackingBand";
export { DescriptionFields } from "./band/DescriptionFields";
export type { DescriptionFieldsProps } from "./band/DescriptionFields";
export { ActivityPicker, ActivitySelector } from "./picker";
export type { ActivityPickerProps, ActivitySelectorProps, PickerActivity, PickerView } from "./picker";
export { EntryTags, NoteBox, TagChooser, tallestContentHeight, useEntryDescribe } from "./describe";
export type { EntryTagsProps, NoteBoxProps, TagChooserProps } from "./describe";
