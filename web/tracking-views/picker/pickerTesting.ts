// Activities for the picker's tests.
import type { PickerActivity } from "./pickerItems";

export const pickerActivity = (id: number, name: string, extra: Partial<PickerActivity> = {}): PickerActivity => ({
  id,
  name,
  icon: null,
  icon_color: null,
  parent_id: null,
  trackable: true,
  ...extra,
});
