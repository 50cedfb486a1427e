// Desktop setting controllers and the device settings they carry out.
export {
  closeToTraySetting,
  floatingPanelSetting,
  menuBarTimeSetting,
  sendPanelPref,
  useCloseToTrayEnabled,
  useCloseToTraySetting,
  useFloatingPanelEnabled,
  useFloatingPanelSetting,
  useMenuBarTimeEnabled,
  useMenuBarTimeSetting,
} from "./settings";
export { resetTrayAvailability, trayAvailability, useTrayAvailable } from "./trayAvailable";
export {
  decideStartWithOS,
  readStartWithOSIntent,
  reconcileStartWithOS,
  saveStartWithOSIntent,
  startWithOSIntentKey,
  type StartWithOSDecision,
  type StartWithOSPorts,
} from "./startWithOS";
export {
  CloseToTrayController,
  StartWithOSKeeper,
  WindowThemeSync,
  closeToTrayActive,
  isMainWindow,
  mainWindowLabel,
} from "./controllers";
export { deviceFlagSetting, parseDeviceFlag, useDeviceFlag, useDeviceFlagValue, type DeviceFlagSetting } from "@/foundation/deviceFlag";
