// The tracking views' public face for other features (the history, the reports).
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
