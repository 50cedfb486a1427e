// The companion watch apps and where to get each (store addresses come from the build's identifiers).
import { settings } from "@/foundation/settings";

export interface WatchPlatform {
  id: string;
  name: string;
  path: string;
  available: boolean;
  howToGet: string;
  storeUrl?: string;
}

const playStore = (id: string | undefined) => (id ? `https://play.google.com/store/apps/details?id=${encodeURIComponent(id)}` : undefined);
const connectIq = (id: string | undefined) => (id ? `https://apps.garmin.com/apps/${encodeURIComponent(id)}` : undefined);

export const watchPlatforms: readonly WatchPlatform[] = [
  { id: "wear-os", name: "Wear OS", path: "/wear-os", available: true, howToGet: "Install from Google Play on the watch", storeUrl: playStore(settings.phoneStoreIds.google) },
  { id: "apple-watch", name: "Apple Watch", path: "/apple-watch", available: true, howToGet: "Comes with the iPhone app" },
  { id: "garmin", name: "Garmin", path: "/garmin", available: true, howToGet: "Install from the Connect IQ Store", storeUrl: connectIq(settings.watchStoreIds.garmin) },
  { id: "zepp-os", name: "Zepp OS", path: "/zepp-os", available: true, howToGet: "Install from the Zepp App Store" },
];
