// The sign-in session on the device: tokens, user record and social account in local storage, which every
// window shares. No state of its own: every call reads or writes storage at once.
import { normaliseUserCategories, type SocialAccount, type UserProfile } from "../api/records";
import { readLocal, removeLocal, writeLocal } from "../storage";

export const sessionKeys = {
  access: "access_token",
  refresh: "refresh_token",
  user: "user_data",
  social: "social_account",
} as const;

export interface TokenClaims {
  exp?: number;
  [key: string]: unknown;
}

function decodeBase64Url(part: string): string {
  const base64 = part.replace(/-/g, "+").replace(/_/g, "/");
  const padded = base64 + "=".repeat((4 - (base64.length % 4)) % 4);
  const binary = atob(padded);
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
}

function expiryOf(token: string): number | null {
  try {
    const exp = TokenStore.decodeToken(token).exp;
    return typeof exp === "number" && Number.isFinite(exp) ? exp : null;
  } catch {
    return null;
  }
}

export const TokenStore = {
  setTokens(access: string, refresh: string): void {
    writeLocal(sessionKeys.access, access);
    writeLocal(sessionKeys.refresh, refresh);
  },
  getAccessToken(): string | null {
    return readLocal(sessionKeys.access);
  },
  getRefreshToken(): string | null {
    return readLocal(sessionKeys.refresh);
  },
  /** Removes all four session keys. */
  clearTokens(): void {
    for (const key of Object.values(sessionKeys)) removeLocal(key);
  },
  setUser(user: UserProfile): void {
    writeLocal(sessionKeys.user, JSON.stringify(user));
  },
  /** The stored user, or null when absent. Throws when the stored text is not JSON. */
  getUser(): UserProfile | null {
    const raw = readLocal(sessionKeys.user);
    if (raw === null) return null;
    return normaliseUserCategories(JSON.parse(raw) as UserProfile);
  },
  setSocialAccount(account: SocialAccount): void {
    writeLocal(sessionKeys.social, JSON.stringify(account));
  },
  getSocialAccount(): SocialAccount | null {
    const raw = readLocal(sessionKeys.social);
    if (raw === null) return null;
    return JSON.parse(raw) as SocialAccount;
  },
  /** The claims of a three-part signed token (its middle part, base64url JSON). */
  decodeToken(token: string): TokenClaims {
    const part = token.split(".")[1];
    if (part === undefined) throw new Error("Malformed token");
    return JSON.parse(decodeBase64Url(part)) as TokenClaims;
  },
  /** True when the token's expiry has passed; a token that does not decode counts as expired. */
  isTokenExpired(token: string): boolean {
    const exp = expiryOf(token);
    return exp === null || exp * 1000 < Date.now();
  },
  /** True when less than `minutes` are left; a token that does not decode counts as expiring. */
  isTokenExpiringSoon(token: string, minutes = 5): boolean {
    const exp = expiryOf(token);
    return exp === null || exp - Date.now() / 1000 < minutes * 60;
  },
};
