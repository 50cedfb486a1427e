// The tracking views' public face for other features (the history, the reports).
export { ActivityIcon } from "./icons/ActivityIcon";
export type { ActivityIconProps } from "./icons/ActivityIcon";
export { sharedSecondClock, useFirstSeenMap, useNow } from "./liveTime";
export { TimePeriodTabs, timePeriods } from "./track/TimePeriodTabs";
export type { PeriodChoice } from "./track/TimePeriodTabs";
