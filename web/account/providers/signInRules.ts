// The rules the two provider buttons share: how a button looks in each state, which failures mean that
// the person gave up, the random state that ties an answer to its request, the providers' addresses,
// and the reading of the in-app window's redirect.
import { settings } from "@/foundation/settings";

export type ButtonAction = "start" | "cancel";

export interface ButtonView {
  label: string;
  action: ButtonAction;
  busy: boolean;
  disabled: boolean;
}

export function signInButtonState(busy: boolean, label: string, loading = false): ButtonView {
  return busy
    ? { label: "Cancel", action: "cancel", busy: true, disabled: false }
    : { label, action: "start", busy: false, disabled: loading };
}

const googleLabels: Record<string, string> = {
  signin_with: "Sign in with Google",
  signup_with: "Sign up with Google",
  continue_with: "Continue with Google",
  signin: "Sign in",
};

export function googleLabel(text: string | undefined): string {
  return googleLabels[text ?? "signin_with"] ?? googleLabels.signin_with;
}

export function appleLabel(text: string | undefined): string {
  return text === "signup" ? "Sign up with Apple" : "Sign in with Apple";
}

/** The text of a failure: a text as it is, an error's message, another object's `message`. */
export function failureText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  if (error !== null && typeof error === "object" && "message" in error) {
    const message = (error as { message?: unknown }).message;
    return message === null || message === undefined ? "" : String(message);
  }
  return "";
}

const giveUpWords = ["cancelled", "canceled", "popup_closed_by_user", "window was closed"];

/** Whether a failure means that the person gave up (nothing is reported then). */
export function isSignInCancelled(error: unknown): boolean {
  const text = failureText(error).toLowerCase();
  return text !== "" && giveUpWords.some((word) => text.includes(word));
}

/** 16 random bytes as 32 lower-case hexadecimal digits. */
export function randomState(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

/** A provider's origin: https, except for a stand-in on this machine's loopback (test builds). */
export function providerOrigin(host: string): string {
  const name = host.replace(/:\d+$/, "").replace(/^\[(.*)\]$/, "$1");
  const loopback = name === "localhost" || name === "::1" || /^127(\.\d{1,3}){3}$/.test(name);
  return `${loopback ? "http" : "https"}://${host}`;
}

export const googleConfigured = () => settings.googleClientId !== "" && settings.googleSignInHost !== "";
export const appleConfigured = () =>
  settings.appleServicesId !== "" && settings.appleSignInHost !== "" && settings.webOrigin !== "";

export const stateMismatchText = "Google sign-in was answered by something else — please try again";
export const appleStateMismatchText = "Apple sign-in was answered by something else — please try again";

export function googleAuthorizationUrl(redirectUri: string, state: string): string {
  if (!settings.googleClientId) throw new Error("No Google client id configured");
  if (!state) throw new Error("Refusing to start sign-in without a state");
  const query = new URLSearchParams([
    ["client_id", settings.googleClientId],
    ["redirect_uri", redirectUri],
    ["response_type", "code"],
    ["scope", "openid email profile"],
    ["prompt", "select_account"],
    ["access_type", "offline"],
    ["state", state],
  ]);
  return `${providerOrigin(settings.googleSignInHost)}/o/oauth2/v2/auth?${query}`;
}

/** The service's web origin, where Apple sends the person back. */
export const appleRedirectUri = () => settings.webOrigin.replace(/\/+$/, "");

/**
 * What the in-app window watches for: the web origin followed by "/", so that an address that only
 * begins with the same characters ("https://quenlo.live.example/…", "…@elsewhere/") never counts.
 */
export const appleRedirectPrefix = () => `${appleRedirectUri()}/`;

export function appleAuthorizationUrl(state: string): string {
  if (!state) throw new Error("Refusing to start sign-in without a state");
  const query = new URLSearchParams([
    ["client_id", settings.appleServicesId],
    ["redirect_uri", appleRedirectUri()],
    ["response_type", "code"],
    ["response_mode", "query"],
    ["state", state],
  ]);
  return `${providerOrigin(settings.appleSignInHost)}/auth/authorize?${query}`;
}

/** The authorization code of the window's redirect; `error` wins over `code`; the state must be ours. */
export function codeFromAppleRedirect(payload: unknown, state: string): string {
  let url: URL;
  try {
    if (typeof payload !== "string") throw new TypeError("not an address");
    url = new URL(payload);
  } catch {
    throw new Error("Failed to parse Apple OAuth callback");
  }
  const query = url.searchParams;
  if (query.has("error")) throw new Error(`Apple sign-in error: ${query.get("error")}`);
  const code = query.get("code");
  if (!code) throw new Error("No authorization code received from Apple");
  if (!state || query.get("state") !== state) throw new Error(appleStateMismatchText);
  return code;
}
