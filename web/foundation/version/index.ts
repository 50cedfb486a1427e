// Version policy, update nudges and the About panel.
export { compareVersions, isOlderVersion, isVersion, nudgePauseMs, type Standing } from "./versions";
export { checkVersionPolicy, storeLink, storeLinks, useVersionPolicy } from "./policy";
export { checkDesktopVersion, checkForUpdates, useUpdateCheck } from "./updateCheck";
export { UnsupportedVersionBlock, VersionNudge } from "./VersionNudge";
export { AboutLogo, AboutPanel } from "./AboutPanel";
