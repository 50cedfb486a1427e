// The page-side client of the desktop shell.
export { bridge, errorText, invoke, isDesktopShell, type InvokeOptions, type QuenloBridge } from "./bridge";
export { emit, emitTo, listen, once, type EventHandler, type ListenOptions, type ShellEvent, type UnlistenFn } from "./events";
export {
  DRAG_REGION_ATTRIBUTE,
  WindowEvents,
  WindowHandle,
  availableMonitors,
  createWindow,
  getAllWindows,
  getCurrentWindow,
  getWindow,
  installDragRegions,
  isDragRegion,
  reportWindowFailure,
  type CloseRequestedEvent,
  type CreateWindowOutcome,
  type Monitor,
  type Position,
  type ResizeDirection,
  type Size,
  type Theme,
  type WindowOptions,
} from "./window";
export * from "./commands";
export * from "./plugins";
