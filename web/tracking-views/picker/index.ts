export { ActivityPicker } from "./ActivityPicker";
export type { ActivityPickerProps } from "./ActivityPicker";
export { ActivitySelector } from "./ActivitySelector";
export type { ActivitySelectorProps } from "./ActivitySelector";
export { buildPickerItems, firstSelectable, stepSelectable, LIKELY_NEXT_LABEL } from "./pickerItems";
export type { PickerActivity, PickerItem, PickerView, SuggestionLists } from "./pickerItems";
