// Typed wrappers of the program's own shell commands.
import { invoke } from "./bridge";

export interface TrayMenuRow {
  activityId: number;
  name: string;
  icon?: string | null;
}
export type TrayPomodoroMenu =
  | { kind: "running"; title: string; paused: boolean; canAdd: boolean; canRemove: boolean }
  | { kind: "waiting"; title: string }
  | { kind: "start" };
export interface TrayMenuModel {
  running: TrayMenuRow[];
  suggested: TrayMenuRow[];
  recent: TrayMenuRow[];
  more: TrayMenuRow[];
  clock?: "day" | "session" | null;
  pomodoro?: TrayPomodoroMenu | null;
}
export interface TrayCountdownArg {
  endsAtMs?: number | null;
  leftMs: number;
  focus: boolean;
  waiting: boolean;
  silent?: boolean;
}
export interface TrayReading {
  startedAtMs: number | null;
  others: number;
  sum: boolean;
  countdown: TrayCountdownArg | null;
}
export interface OAuthCallbackResult {
  code: string;
  redirect_uri: string;
  /** Empty when the callback carried none. */
  state: string;
}

export const openUrl = (url: string) => invoke<null>("open_url", { url });
export const setTrayMenu = (model: TrayMenuModel | null) => invoke<null>("set_tray_menu", { model });
export const setTrayIcon = (icon: string | null) => invoke<null>("set_tray_icon", { icon });
export const trayAvailable = () => invoke<boolean>("tray_available");
export const setTrayReading = (reading: TrayReading) => invoke<null>("set_tray_reading", { ...reading });
export const showPhaseNotice = (title: string, body: string) => invoke<null>("show_phase_notice", { title, body });
export const startOAuthServer = () => invoke<number>("start_oauth_server");
export const waitForOAuthCallback = () => invoke<OAuthCallbackResult>("wait_for_oauth_callback");
export const cancelOAuthWait = () => invoke<null>("cancel_oauth_wait");
export const openOAuthWebview = (args: { url: string; redirectPrefix: string; label: string; title: string }) =>
  invoke<null>("open_oauth_webview", { ...args });
export const setFloatingPanelPref = (enabled: boolean) => invoke<null>("set_floating_panel_pref", { enabled });
export const keepPanelAboveTaskbar = () => invoke<null>("keep_panel_above_taskbar");
export const roundPanelCorners = (radius: number) => invoke<null>("round_panel_corners", { radius });
export const startWithOsRefused = () => invoke<boolean>("start_with_os_refused");
export const requestStoreReview = () => invoke<null>("request_store_review");
