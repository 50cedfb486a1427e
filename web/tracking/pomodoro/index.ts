// The pomodoro engine's public face for the views, the tray controller and the settings pages.
export { PomodoroProvider, PomodoroCore, usePomodoro } from "./PomodoroProvider";
export type { PomodoroValue } from "./PomodoroProvider";
export { PomodoroEngine, POMODORO_STATE_KEY, readStoredPomodoro } from "./pomodoroEngine";
export type { PomodoroView } from "./pomodoroEngine";
export * from "./pomodoroRules";
export { soundPlayer, sounds, createSoundPlayer } from "./soundPlayer";
export type { SoundInfo, SoundPlayer } from "./soundPlayer";
