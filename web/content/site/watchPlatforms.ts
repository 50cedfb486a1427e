// The four smartwatch platforms, read by the watches settings and the watch pages.
import { storeUrls } from "./stores";

export interface WatchPlatform {
  id: "wear-os" | "apple-watch" | "garmin" | "zepp-os";
  name: string;
  path: string;
  available: boolean;
  howToGet: string;
  storeUrl?: string;
}

export const watchPlatforms: readonly WatchPlatform[] = Object.freeze([
  { id: "wear-os", name: "Wear OS", path: "/wear-os", available: true, howToGet: "Install from Google Play on the watch", storeUrl: storeUrls.googlePlay },
  { id: "apple-watch", name: "Apple Watch", path: "/apple-watch", available: true, howToGet: "Comes with the iPhone app" },
  { id: "garmin", name: "Garmin", path: "/garmin", available: true, howToGet: "Install from the Connect IQ Store", storeUrl: storeUrls.connectIq },
  { id: "zepp-os", name: "Zepp OS", path: "/zepp-os", available: true, howToGet: "Install from the Zepp App Store" },
] as const satisfies readonly WatchPlatform[]);
