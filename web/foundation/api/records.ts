// Records the service sends and receives. Keys are kept exactly as on the wire, so these types are both
// the wire format and the in-memory shape (snake_case, except goals, tile positions and todayTrackedTime).

export interface UserProfile {
  id: number;
  email: string;
  is_email_verified: boolean;
  has_password: boolean;
  timezone: string;
  use_categories?: boolean;
  /** Older name of `use_categories`; see `normaliseUserCategories`. */
  use_areas?: boolean;
  tags_enabled?: boolean;
  notes_enabled?: boolean;
  tracking_band_enabled?: boolean;
  parallel_tracking_enabled?: boolean;
  goal_remaining_enabled?: boolean;
  support_button_enabled?: boolean;
  pomodoro_enabled?: boolean;
  pomodoro_nudge_dismissed?: boolean;
  pomodoro_focus_duration?: number;
  pomodoro_short_break_duration?: number;
  pomodoro_long_break_duration?: number;
  pomodoro_sessions_before_long_break?: number;
  pomodoro_auto_switch_mode?: boolean;
  pomodoro_extra_focus_minutes?: number;
  pomodoro_extra_break_minutes?: number;
  pomodoro_prompt_activity_switch?: boolean;
  pomodoro_stop_tracking_with_session?: boolean;
  pomodoro_sound_focus_end?: string;
  pomodoro_sound_break_end?: string;
  pomodoro_sound_extra_time?: string;
  [key: string]: unknown;
}

/** Defaults of the account settings for a record that lacks them. */
export const accountSettingDefaults = {
  use_categories: true,
  tags_enabled: false,
  notes_enabled: false,
  tracking_band_enabled: false,
  parallel_tracking_enabled: false,
  goal_remaining_enabled: false,
  support_button_enabled: true,
  pomodoro_enabled: false,
  pomodoro_nudge_dismissed: false,
  pomodoro_focus_duration: 25,
  pomodoro_short_break_duration: 5,
  pomodoro_long_break_duration: 30,
  pomodoro_sessions_before_long_break: 4,
  pomodoro_auto_switch_mode: true,
  pomodoro_extra_focus_minutes: 5,
  pomodoro_extra_break_minutes: 1,
  pomodoro_prompt_activity_switch: true,
  pomodoro_stop_tracking_with_session: false,
  pomodoro_sound_focus_end: "achievement",
  pomodoro_sound_break_end: "gentle-alarm",
  pomodoro_sound_extra_time: "sorted",
} as const;

export type AccountSettingKey = keyof typeof accountSettingDefaults;
type Widen<T> = T extends boolean ? boolean : T extends number ? number : T extends string ? string : T;

/**
 * An account setting of the user, or its default when absent. A value of another type than the default
 * counts as absent, so `tags_enabled` is on only for `true` and `support_button_enabled` is off only for
 * `false`.
 */
export function accountSetting<K extends AccountSettingKey>(
  user: Partial<UserProfile> | null | undefined,
  key: K,
): Widen<(typeof accountSettingDefaults)[K]> {
  const fallback = accountSettingDefaults[key];
  const value = user?.[key];
  return (typeof value === typeof fallback ? value : fallback) as Widen<(typeof accountSettingDefaults)[K]>;
}

export interface SessionTokens {
  access: string;
  refresh: string;
}

export interface SocialAccount {
  provider: string;
  name: string;
}

export interface AuthResponse {
  tokens: SessionTokens;
  user: UserProfile;
  social_account?: SocialAccount;
}

export interface CategoryAssignment {
  category_id: number;
  category_name: string;
  percentage: number;
}

export type GoalType = "minimum" | "maximum" | "exact";
export type GoalPeriod = "daily" | "workday" | "weekend" | "weekly" | "monthly" | "interval";
export type DayName = "sunday" | "monday" | "tuesday" | "wednesday" | "thursday" | "friday" | "saturday";

export type CustomSchedule =
  | { type: "weekly"; schedule: Partial<Record<DayName, number>> }
  | { type: "monthly"; schedule: Record<string, number> }
  | { type: "interval"; every: number; from: string };

export interface ActivityGoal {
  goalType: GoalType;
  targetMinutes: number;
  periodType: GoalPeriod;
  customSchedule?: CustomSchedule | null;
  /** Read only: a paused goal has no target. */
  paused?: boolean;
}

export interface TrackedTime {
  hours: number;
  minutes: number;
  seconds: number;
}

export interface Activity {
  id: number;
  name: string;
  icon: string | null;
  icon_color: string | null;
  use_own_color: boolean;
  parent_id: number | null;
  order: number;
  trackable: boolean;
  assignments: CategoryAssignment[];
  goal: ActivityGoal | null;
  todayTrackedTime?: TrackedTime;
  dailyGoalMinutes?: number | null;
  weeklyGoalMinutes?: number | null;
  monthlyGoalMinutes?: number | null;
  [key: string]: unknown;
}

export interface ActivityPayload {
  name?: string;
  icon?: string | null;
  icon_color?: string | null;
  use_own_color?: boolean;
  parent_id?: number | null;
  trackable?: boolean;
  assignments?: { category_id: number; percentage: number }[];
  goal?: ActivityGoal | null;
}

export interface Area {
  id: number;
  name: string;
  color: string;
}

export interface CategoryPayload {
  name?: string;
  color?: string | null;
}

export interface Tag {
  id: number;
  name: string;
  color: string;
}

export interface EntryTag {
  tag_id: number;
  name: string;
  color: string;
}

export interface TimeEntry {
  id: number;
  activity_id: number;
  activity_name: string | null;
  activity_icon: string | null;
  activity_icon_color: string | null;
  start_time: string;
  end_time: string | null;
  duration: number | null;
  is_active: boolean;
  today_start_time?: string | null;
  created_at?: string;
  updated_at?: string;
  tags: EntryTag[];
  tags_kept_with_activity: boolean;
  note: string;
  note_kept_with_activity: boolean;
  note_kept_offered?: boolean;
  tags_kept_offered?: boolean;
  /** Per-day lists: the unclipped times of an entry that crosses midnight. */
  full_start_time?: string;
  full_end_time?: string | null;
  [key: string]: unknown;
}

export interface EntryChange {
  entry: TimeEntry;
  merged_entry_ids: number[];
  removed_entry_ids: number[];
  adjacent_entries: TimeEntry[];
}

export interface CreatedEntry {
  entry: TimeEntry;
  merged_entry_ids: number[];
}

export interface TilePosition {
  activityId: number;
  col: number;
  row: number;
}

export interface StatisticsItem {
  id: number | null;
  name: string;
  color: string;
  gradient_colors: string[];
  minutes: number;
  percentage: number;
  icon: string | null;
  icon_color: string | null;
}

export interface StatisticsResponse {
  items: StatisticsItem[];
  total_minutes: number;
  summed_minutes: number;
  parallel_minutes: number;
  period: { start: string; end: string };
}

export interface StatisticsDataPoint {
  period_label: string;
  start_date: string;
  end_date: string;
  minutes: number;
  goal_minutes: number | null;
}

export interface StatisticsHistory {
  data_points: StatisticsDataPoint[];
  goal_type: GoalType | null;
  item: { name: string; icon: string | null; icon_color: string | null; color: string; gradient_colors: string[] };
}

export interface Agreements {
  terms: { owed: boolean; reaccepting: boolean; version: string };
  marketing: { answered: boolean; answer: boolean; address_confirmed: boolean; suppressed: boolean };
}

export interface TermsText {
  version: string;
  published_on: string;
  text: string;
  accepted_at?: string;
}

export interface PlatformVersionPolicy {
  recommended_version: string;
  supported_version: string;
}

export type PlatformKey = "windows" | "macos" | "linux" | "android" | "ios";

export type VersionPolicyAnswer = Partial<Record<PlatformKey, PlatformVersionPolicy>> & { icon_set?: number };

export type DesktopVersionAnswer = Partial<Record<PlatformKey, { version: string; download_url: string }>>;

export interface AccessToken {
  id: number;
  name: string;
  hint: string;
  scopes: string[];
  last_used_at: string | null;
  revoked_at: string | null;
  value?: string;
}

export interface AssistantConnection {
  id: number;
  client_name: string;
  scopes: string[];
}

export interface DeviceCodeLookup {
  user_code: string;
  device_name: string;
}

export interface SupportMessage {
  id: number;
  direction: string;
  body: string;
  created_at: string;
  unread: boolean;
}

export interface SupportThread {
  id: number;
  status: string;
  last_activity_at: string;
  messages: SupportMessage[];
}

/** A stretch of tracking recorded while the service could not be used (store "segments"). */
export interface OfflineSegment {
  client_id: string;
  user_id: number | null;
  activity_scoped_id: number;
  activity_snapshot: { name: string; icon: string | null; icon_color: string | null };
  start_time: string;
  end_time: string | null;
  status: string;
  server_id: number | null;
  origin: string;
  note?: string;
  note_kept_with_activity?: boolean;
  tags?: number[];
  tags_kept_with_activity?: boolean;
}

export interface SyncOfflineSegment {
  client_id: string;
  server_id: number | null;
  activity_id: number;
  start_time: string;
  end_time?: string;
  note?: string;
  note_kept_with_activity?: boolean;
  tags?: number[];
  tags_kept_with_activity?: boolean;
}

export interface SyncOfflineRequest {
  segments: SyncOfflineSegment[];
  open_segment: SyncOfflineSegment | null;
  open_segments: SyncOfflineSegment[];
  offline_since: string | null;
  offline_until: string;
  client_now: string;
}

export interface SyncOfflineResult {
  applied?: string[];
  rejected?: string[];
  current_entry?: TimeEntry | null;
}

/** Copies the older `use_areas` into `use_categories` when only the older key is there. */
export function normaliseUserCategories<T extends Partial<UserProfile>>(user: T): T {
  if (!user || typeof user !== "object") return user;
  if ("use_categories" in user || !("use_areas" in user)) return user;
  return { ...user, use_categories: user.use_areas };
}

/** Maps older assignment keys (`area_id`, `area_name`) to `category_id` and `category_name`. */
export function normaliseAssignments<T extends { assignments?: unknown }>(activities: T[]): T[] {
  return activities.map((activity) => {
    if (!activity || !Array.isArray(activity.assignments)) return activity;
    const assignments = activity.assignments.map((raw: Record<string, unknown>) => ({
      category_id: (raw.category_id ?? raw.area_id) as number,
      category_name: (raw.category_name ?? raw.area_name ?? "") as string,
      percentage: raw.percentage as number,
    }));
    return { ...activity, assignments };
  });
}

/** "category" for "area"; any other grouping or item type unchanged. */
export function areaToCategory<T extends string>(value: T): T | "category" {
  return value === "area" ? "category" : value;
}
