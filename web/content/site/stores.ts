// Store pages of the apps, made from the store ids of the build. Without an id the public site's
// page of that platform stands in.
import { settings } from "@/foundation/settings";

const site = (path: string) => `${settings.siteUrl}${path}`;

export const storeUrls = {
  googlePlay: settings.phoneStoreIds.google
    ? `https://play.google.com/store/apps/details?id=${encodeURIComponent(settings.phoneStoreIds.google)}`
    : site("/android"),
  appStore: settings.phoneStoreIds.apple ? `https://apps.apple.com/app/id${encodeURIComponent(settings.phoneStoreIds.apple)}` : site("/ios"),
  microsoftStore: settings.site.microsoftStoreId
    ? `https://apps.microsoft.com/detail/${encodeURIComponent(settings.site.microsoftStoreId)}`
    : site("/windows"),
  connectIq: settings.watchStoreIds.garmin
    ? `https://apps.garmin.com/apps/${encodeURIComponent(settings.watchStoreIds.garmin)}`
    : site("/garmin"),
};
