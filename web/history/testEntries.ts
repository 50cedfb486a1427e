// Small builders of day entries for the history's tests and benchmarks.
import type { TimeEntry } from "@/foundation/api/records";
import { dayWindow, displayEntries, type DisplayEntry } from "./timeline/display";

export const DAY = "2024-01-10";

/** The local moment of "HH:mm[:ss]" on `day` (a "+1" suffix: the next day). */
export function at(clock: string, day = DAY): number {
  const next = clock.endsWith("+1");
  const [h, m, s = 0] = clock.replace("+1", "").split(":").map(Number);
  const [y, mo, d] = day.split("-").map(Number);
  return new Date(y, mo - 1, d + (next ? 1 : 0), h, m, s).getTime();
}

let nextId = 1;

export function entry(
  start: number,
  end: number | null,
  extra: Partial<TimeEntry> = {},
): TimeEntry {
  const id = extra.id ?? nextId++;
  return {
    id,
    activity_id: 1,
    activity_name: "Coding",
    activity_icon: null,
    activity_icon_color: null,
    start_time: new Date(start).toISOString(),
    end_time: end === null ? null : new Date(end).toISOString(),
    duration: end === null ? null : Math.round((end - start) / 60_000),
    is_active: end === null,
    tags: [],
    tags_kept_with_activity: false,
    note: "",
    note_kept_with_activity: false,
    ...extra,
  };
}

/** Display entries of "HH:mm-HH:mm" spans on the test day (ids 1, 2, … in the order given). */
export function spans(...ranges: string[]): DisplayEntry[] {
  const list = ranges.map((r, i) => {
    const [a, b] = r.split("-");
    return entry(at(a), at(b), { id: i + 1 });
  });
  return displayEntries(list, dayWindow(DAY), at("23:59:59"));
}
