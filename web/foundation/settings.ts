// Build settings as the web build embedded them (context/settings.json, the chosen profile merged over
// "common"). Safe to import anywhere, including during prerender: nothing here touches window or storage.

export interface StoreIds {
  apple: string;
  google: string;
  garmin?: string;
  wear?: string;
}

export interface SiteSettings {
  domainSuffix: string;
  operatorName: string;
  microsoftStoreId: string;
  zeppAppNumber: string;
}

export interface BuildSettings {
  profile: string;
  productName: string;
  version: string;
  identifier: string;
  appScheme: string;
  ipcScheme: string;
  assetScheme: string;
  appOrigin: string;
  devServerPort: number;
  apiBase: string;
  webOrigin: string;
  googleSignInHost: string;
  googleClientId: string;
  appleSignInHost: string;
  appleContentHost: string;
  appleSubdomains: string;
  applePushSubdomains: string;
  appleServicesId: string;
  analyticsProxyHost: string;
  analyticsProjectKey: string;
  analyticsIdentityPath: string;
  turnstileSiteKey: string;
  turnstileHost: string;
  supportEmail: string;
  siteName: string;
  siteUrl: string;
  linuxDownloadUrl: string;
  windowsDownloadUrl: string;
  flagPictureBase: string;
  developerAccessCode: string;
  watchStoreIds: StoreIds;
  phoneStoreIds: StoreIds;
  site: SiteSettings;
  [key: string]: unknown;
}

export function parseSettings(raw: string | undefined): BuildSettings {
  if (!raw) {
    throw new Error("QUENLO_SETTINGS is not defined: build through next.config.ts or vitest.config.ts");
  }
  return JSON.parse(raw) as BuildSettings;
}

export const settings: BuildSettings = parseSettings(process.env.QUENLO_SETTINGS);
