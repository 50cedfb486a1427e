// Typed wrappers of the shell's platform plugins: dialogs, file writes, start
// with the desktop session, notifications and the application's identity.
import { invoke } from "./bridge";

export interface DialogFilter {
  name: string;
  extensions: string[];
}
export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}
export interface MessageDialogOptions {
  title?: string;
  kind?: "info" | "warning" | "error";
  okLabel?: string;
  /** With a cancel label the dialog asks a question. */
  cancelLabel?: string;
}

/** The chosen path, or null when the user cancelled. */
export const saveDialog = (options: SaveDialogOptions = {}) => invoke<string | null>("plugin:dialog|save", { options });

/** True when the user chose the OK button. */
export const messageDialog = (message: string, options: MessageDialogOptions = {}) =>
  invoke<boolean>("plugin:dialog|message", { message, ...options });

/**
 * Writes the bytes to a path that the save dialog returned to this page (once
 * per choice). The file is replaced whole or not at all.
 */
export function writeFile(path: string, data: Uint8Array | ArrayBuffer | string): Promise<void> {
  const body =
    typeof data === "string" ? new TextEncoder().encode(data) : data instanceof Uint8Array ? data : new Uint8Array(data);
  return invoke("plugin:fs|write_file", {}, {
    body,
    headers: { path: encodeURIComponent(path), options: JSON.stringify({}) },
  });
}

export const autostart = {
  enable: () => invoke<null>("plugin:autostart|enable"),
  disable: () => invoke<null>("plugin:autostart|disable"),
  isEnabled: () => invoke<boolean>("plugin:autostart|is_enabled"),
};

export const notification = {
  isPermissionGranted: () => invoke<boolean>("plugin:notification|is_permission_granted"),
  requestPermission: () => invoke<"granted" | "denied" | "default">("plugin:notification|request_permission"),
  notify: (title: string, body?: string) =>
    invoke<null>("plugin:notification|notify", { options: { title, body: body ?? null } }),
};

export const appInfo = {
  name: () => invoke<string>("plugin:app|name"),
  version: () => invoke<string>("plugin:app|version"),
  identifier: () => invoke<string>("plugin:app|identifier"),
};
