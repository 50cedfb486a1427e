// The history's public face: its page, the period navigation shared with the statistics pages, and the
// pieces of the day timeline that the entry dialog and actions build on.
export { HistoryPage } from "./HistoryPage";
export { HistoryView } from "./view/HistoryView";
export { PeriodNavigator, periodHeading } from "./period/PeriodNavigator";
export type { PeriodNavigatorProps } from "./period/PeriodNavigator";
export { PeriodModeSelector, periodModeLabels } from "./period/PeriodModeSelector";
export type { PeriodModeSelectorProps } from "./period/PeriodModeSelector";
export { PeriodChooser } from "./period/PeriodChooser";
export { clampToOverlapLimit } from "./drag/dragMath";
export type { Span } from "./drag/dragMath";
export { HISTORY_MODE_KEY, historyModes } from "./view/navigation";
export type { HistoryMode } from "./view/navigation";
export type { ContinueOn } from "./timeline/Blocks";
export type { GapItem } from "./timeline/items";
