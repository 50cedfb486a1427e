// Seed data. A seed is plain data; times of entries are given relative to the double's clock at load
// time (`ago_min`: minutes before now; `day`: -1 = yesterday at `at` "HH:mm" local time for `min` minutes),
// so a fresh load always shows a recent history.

export const PASSWORD = 'Password123!';

export const POMODORO_DEFAULTS = {
  pomodoro_enabled: true,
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
  pomodoro_sound_focus_end: 'achievement',
  pomodoro_sound_break_end: 'gentle-alarm',
  pomodoro_sound_extra_time: 'sorted',
};

export const SETTING_DEFAULTS = {
  use_categories: true,
  tags_enabled: false,
  notes_enabled: false,
  tracking_band_enabled: false,
  parallel_tracking_enabled: false,
  goal_remaining_enabled: false,
  support_button_enabled: true,
  ...POMODORO_DEFAULTS,
  pomodoro_enabled: false,
};

function defaultSeed() {
  return {
    users: [
      {
        id: 1, email: 'alex@example.com', password: PASSWORD, name: 'Alex Example',
        is_email_verified: true, has_password: true,
        settings: { tags_enabled: true, notes_enabled: true, goal_remaining_enabled: true, ...POMODORO_DEFAULTS },
        terms_accepted: true, marketing: { answered: true, answer: false },
      },
      {
        id: 2, email: 'sam@example.com', password: PASSWORD, name: 'Sam Example',
        is_email_verified: false, has_password: true,
        settings: { parallel_tracking_enabled: true },
        terms_accepted: false,
      },
    ],
    categories: [
      { id: 1, user_id: 1, name: 'Work', color: '#3b82f6' },
      { id: 2, user_id: 1, name: 'Health', color: '#10b981' },
      { id: 3, user_id: 1, name: 'Personal', color: '#f59e0b' },
      { id: 4, user_id: 2, name: 'Study', color: '#8b5cf6' },
    ],
    activities: [
      { id: 1, user_id: 1, name: 'Work', icon: '💼', parent_id: null, order: 0, trackable: false, assignments: [[1, 100]] },
      {
        id: 2, user_id: 1, name: 'Coding', icon: '💻', icon_color: '#2563eb', parent_id: 1, order: 0, assignments: [[1, 100]],
        goal: { goalType: 'minimum', targetMinutes: 240, periodType: 'workday', customSchedule: null, paused: false },
      },
      { id: 3, user_id: 1, name: 'Meetings', icon: '📅', parent_id: 1, order: 1, assignments: [[1, 100]] },
      {
        id: 4, user_id: 1, name: 'Exercise', icon: '🏃', parent_id: null, order: 1, assignments: [[2, 100]],
        goal: { goalType: 'minimum', targetMinutes: 30, periodType: 'daily', customSchedule: null, paused: false },
      },
      { id: 5, user_id: 1, name: 'Reading', icon: '📚', parent_id: null, order: 2, assignments: [[3, 60], [2, 40]] },
      { id: 6, user_id: 1, name: 'Break', icon: '☕', parent_id: null, order: 3, assignments: [] },
      { id: 7, user_id: 2, name: 'Math', icon: '➗', parent_id: null, order: 0, assignments: [[4, 100]] },
      { id: 8, user_id: 2, name: 'Writing', icon: '✍️', parent_id: null, order: 1, assignments: [[4, 100]] },
    ],
    tags: [
      { id: 1, user_id: 1, name: 'deep-work', color: '#8b5cf6' },
      { id: 2, user_id: 1, name: 'urgent', color: '#ef4444' },
    ],
    entries: [
      { user_id: 1, activity_id: 2, day: -1, at: '09:00', min: 150, tags: [1], note: 'Refactoring the importer' },
      { user_id: 1, activity_id: 3, day: -1, at: '11:30', min: 45 },
      { user_id: 1, activity_id: 6, day: -1, at: '12:15', min: 30 },
      { user_id: 1, activity_id: 2, day: -1, at: '12:45', min: 120 },
      { user_id: 1, activity_id: 4, day: -1, at: '18:00', min: 45, note: 'Evening run' },
      { user_id: 1, activity_id: 5, ago_min: 180, min: 40 },
      { user_id: 1, activity_id: 2, ago_min: 120, min: 60, tags: [2] },
    ],
    tile_positions: [],
    access_tokens: [
      { id: 1, user_id: 1, name: 'Scripts', value: 'qn_seededTokenValueForTheDoubleOnly0000000000000', scopes: ['time:read'] },
    ],
    connections: [{ id: 1, user_id: 1, client_name: 'Claude', scopes: ['time:read', 'structure:read'] }],
    oauth_clients: [{ client_id: 'assistant-test-client', client_name: 'Test Assistant', redirect_uris: ['http://127.0.0.1:33418/callback'] }],
    device_codes: [{ user_code: 'QNLO-2468', device_name: 'Garmin Venu 3' }],
    unsubscribe_tokens: [{ token: 'unsub-alex', user_id: 1 }],
    support_threads: [
      {
        id: 1, user_id: 1, status: 'open',
        messages: [
          { id: 1, direction: 'in', body: 'How do I export my data?', ago_min: 1500, unread: false },
          { id: 2, direction: 'out', body: 'Open Profile, then Privacy and data.', ago_min: 1440, unread: true },
        ],
      },
    ],
  };
}

function emptySeed() {
  return {
    users: [
      { id: 1, email: 'alex@example.com', password: PASSWORD, name: 'Alex Example', is_email_verified: true, has_password: true, settings: {}, terms_accepted: true },
    ],
  };
}

export const SEEDS = { default: defaultSeed, empty: emptySeed };

export function seedByName(name) {
  const make = SEEDS[name];
  return make ? make() : null;
}
