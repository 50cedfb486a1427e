"use client";
// The window's sign-in session: restored from the device at start (also offline), signed in and out,
// ended when the service refuses the tokens; the gate that keeps signed-out users off signed-in pages;
// and the verification-mail resend with its cooldown.
import { useRouter } from "next/navigation";
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";
import { apiClient, sessionExpiredEvent, type RefreshResult } from "../api/client";
import type { AuthResponse, SessionTokens, SocialAccount, UserProfile } from "../api/records";
import { isOnline } from "../connectivity";
import { onApiBaseChange } from "../devMode";
import { pageLocation } from "../navigation";
import { readLocal, removeLocal, writeLocal } from "../storage";
import { dataStore } from "../store/dataStore";
import { answerCache } from "../tags/answerCache";
import { useToast } from "../toast/ToastProvider";
import { TokenStore } from "./tokenStore";

export const defaultReturnTarget = "/track";
export const nextKey = "next";
export const resendCooldownKey = "resend_verification_cooldown";
export const resendCooldownSeconds = 60;
const panelLastSessionKey = "floating-panel-last-session";
/** `sessionEndReason` of a session ended because developer mode pointed the window at another service. */
export const apiBaseChangedReason = "api-base-changed";

// --- clean-up of other page-wide stores when a session ends --------------------------------------

const signOutCleanups = new Set<() => void>();

/** Registers a clean-up that runs whenever the session of this window ends (sign-out or expiry). */
export function onSessionEnd(cleanup: () => void): () => void {
  signOutCleanups.add(cleanup);
  return () => {
    signOutCleanups.delete(cleanup);
  };
}

function clearSessionCaches(): void {
  dataStore.clearCache();
  for (const cleanup of signOutCleanups) {
    try {
      cleanup();
    } catch (error) {
      console.error("Session clean-up failed:", error);
    }
  }
  removeLocal(panelLastSessionKey);
}

// --- return paths ---------------------------------------------------------------------------------

// eslint-disable-next-line no-control-regex
const controlCharacter = /[\u0000-\u001F\u007F]/;

/** The path when it is a safe same-site return path, else null. */
export function safeReturnPath(path: string | null | undefined): string | null {
  if (typeof path !== "string") return null;
  const trimmed = path.trim();
  if (!trimmed.startsWith("/") || trimmed.startsWith("//") || trimmed.startsWith("/\\")) return null;
  if (path.includes("\\") || controlCharacter.test(path)) return null;
  // Dot segments can still make a host of it: "/.//evil.example" resolves to the path
  // "//evil.example", which the router then follows as an address of another site.
  if (new URL(trimmed, "http://app.invalid").pathname.startsWith("//")) return null;
  return trimmed;
}

/** The route with `next` set to the path when the path is safe, else the route alone. */
export function withNext(route: string, path: string | null | undefined): string {
  const safe = safeReturnPath(path);
  return safe === null ? route : `${route}?${nextKey}=${encodeURIComponent(safe)}`;
}

export function returnTarget(path: string | null | undefined): string {
  return safeReturnPath(path) ?? defaultReturnTarget;
}

// --- the session ----------------------------------------------------------------------------------

export interface AuthState {
  user: UserProfile | null;
  tokens: SessionTokens | null;
  socialAccount: SocialAccount | null;
  isAuthenticated: boolean;
  isInitializing: boolean;
  isLoading: boolean;
  error: string | null;
  sessionEndReason: string | null;
}

export interface LogoutOptions {
  revokeOnServer?: boolean;
  reason?: string;
  navigate?: boolean;
}

export interface AuthContextValue extends AuthState {
  login(email: string, password: string): Promise<AuthResponse>;
  signup(
    email: string,
    password: string,
    passwordConfirm: string,
    turnstileToken: string,
    timezone: string,
  ): Promise<AuthResponse>;
  loginWithGoogleCode(code: string, redirectUri: string): Promise<AuthResponse>;
  loginWithAppleCode(code: string, redirectUri: string, clientId: string): Promise<AuthResponse>;
  logout(options?: LogoutOptions): Promise<void>;
  refreshToken(): Promise<void>;
  clearError(): void;
  updateUser(user: UserProfile): void;
}

const signedOutState: Omit<AuthState, "sessionEndReason"> = {
  user: null,
  tokens: null,
  socialAccount: null,
  isAuthenticated: false,
  isInitializing: false,
  isLoading: false,
  error: null,
};

const AuthContext = createContext<AuthContextValue | null>(null);

export function useAuth(): AuthContextValue {
  const value = useContext(AuthContext);
  if (!value) throw new Error("useAuth must be used within an AuthProvider");
  return value;
}

function readSocialAccount(): SocialAccount | null {
  try {
    return TokenStore.getSocialAccount();
  } catch {
    return null;
  }
}

/**
 * Logs a failure of a sign-in request by its message only: the error of an account answer carries the
 * answer's body, which is not for the console.
 */
function logFailure(prefix: string, error: unknown): void {
  console.error(prefix, error instanceof Error ? error.message : String(error));
}

function errorMessage(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

/** Decides the session of a starting window from what the device holds. */
async function restoreSession(
  signIn: (tokens: SessionTokens, user: UserProfile, social: SocialAccount | null) => void,
  replaceUser: (user: UserProfile) => void,
): Promise<boolean> {
  const access = TokenStore.getAccessToken();
  const refresh = TokenStore.getRefreshToken();
  let user: UserProfile | null;
  try {
    user = TokenStore.getUser();
  } catch (error) {
    // A user record that does not parse must not leave a window that still sends the token.
    logFailure("Auth initialization error:", error);
    TokenStore.clearTokens();
    return false;
  }
  const social = readSocialAccount();
  const restoreStored = (u: UserProfile) => {
    signIn({ access: TokenStore.getAccessToken() ?? "", refresh: TokenStore.getRefreshToken() ?? "" }, u, social);
    void dataStore.hydrateFromCache();
  };

  if (access && user && !TokenStore.isTokenExpired(access)) {
    restoreStored(user);
    apiClient
      .getProfile()
      .then((profile) => {
        TokenStore.setUser(profile);
        replaceUser(profile);
      })
      .catch((error) => logFailure("Failed to refresh profile:", error));
    return true;
  }

  if (access && refresh && user) {
    if (!isOnline()) {
      restoreStored(user);
      return true;
    }
    const refreshed = await apiClient.refreshSession();
    if (refreshed === "refreshed") {
      let current = user;
      try {
        current = await apiClient.getProfile();
        TokenStore.setUser(current);
      } catch (error) {
        logFailure("Failed to refresh profile:", error);
      }
      restoreStored(current);
      return true;
    }
    // Only a refusal of the tokens ends the session; a service that could not answer now keeps it.
    if (refreshed === "unavailable" || !isOnline()) {
      restoreStored(user);
      return true;
    }
  }

  TokenStore.clearTokens();
  return false;
}

export function AuthProvider({ children }: { children: ReactNode }) {
  const [state, setState] = useState<AuthState>({ ...signedOutState, isInitializing: true, sessionEndReason: null });
  const started = useRef(false);

  const signIn = useCallback((tokens: SessionTokens, user: UserProfile, socialAccount: SocialAccount | null) => {
    setState((s) => ({
      ...s,
      user,
      tokens,
      socialAccount,
      isAuthenticated: true,
      isInitializing: false,
      isLoading: false,
      error: null,
    }));
  }, []);

  const replaceUser = useCallback((user: UserProfile) => setState((s) => ({ ...s, user })), []);

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    restoreSession(signIn, replaceUser)
      .then((signedIn) => {
        if (!signedIn) setState((s) => ({ ...s, ...signedOutState }));
      })
      .catch((error) => {
        logFailure("Auth initialization error:", error);
        setState((s) => ({ ...s, ...signedOutState }));
      });
  }, [signIn, replaceUser]);

  // A new API base means another service: this window's session (whose keys are already cleared) ends here.
  useEffect(
    () =>
      onApiBaseChange(() => {
        clearSessionCaches();
        answerCache.clearAll();
        setState((s) => (s.isAuthenticated ? { ...s, ...signedOutState, sessionEndReason: apiBaseChangedReason } : s));
      }),
    [],
  );

  useEffect(() => {
    const onExpired = () => {
      clearSessionCaches();
      setState((s) => ({ ...s, ...signedOutState }));
      pageLocation.assign("/");
    };
    window.addEventListener(sessionExpiredEvent, onExpired);
    return () => window.removeEventListener(sessionExpiredEvent, onExpired);
  }, []);

  const storeSession = useCallback(
    (answer: AuthResponse, social: boolean) => {
      TokenStore.setTokens(answer.tokens.access, answer.tokens.refresh);
      TokenStore.setUser(answer.user);
      if (social && answer.social_account) TokenStore.setSocialAccount(answer.social_account);
      signIn(answer.tokens, answer.user, social ? (answer.social_account ?? null) : null);
    },
    [signIn],
  );

  const attempt = useCallback(
    async (run: () => Promise<AuthResponse>, social: boolean, fallback: string) => {
      setState((s) => ({ ...s, isLoading: true, error: null }));
      try {
        const answer = await run();
        storeSession(answer, social);
        return answer;
      } catch (error) {
        setState((s) => ({ ...s, isLoading: false, error: errorMessage(error, fallback) }));
        throw error;
      }
    },
    [storeSession],
  );

  const logout = useCallback(async (options: LogoutOptions = {}) => {
    const { revokeOnServer = true, reason = "signout", navigate = false } = options;
    if (revokeOnServer) {
      try {
        await apiClient.logout();
      } catch (error) {
        logFailure("Logout error:", error);
      }
    }
    TokenStore.clearTokens();
    clearSessionCaches();
    answerCache.clearAll();
    setState((s) => ({ ...s, ...signedOutState, sessionEndReason: reason }));
    if (navigate) pageLocation.assign("/");
  }, []);

  const refreshToken = useCallback(async () => {
    let outcome: RefreshResult = "refused";
    try {
      outcome = await apiClient.refreshSession();
    } catch (error) {
      logFailure("Token refresh error:", error);
    }
    const refreshed = outcome === "refreshed";
    const access = TokenStore.getAccessToken();
    let user: UserProfile | null = null;
    try {
      user = TokenStore.getUser();
    } catch {
      user = null;
    }
    if (refreshed && access && user) {
      setState((s) => ({
        ...s,
        tokens: { access, refresh: TokenStore.getRefreshToken() ?? "" },
        isAuthenticated: true,
      }));
      return;
    }
    // A refresh that never reached the service, or that the service could not answer now, is no
    // refusal: the session stays for the next attempt.
    if (!refreshed && access && user && (outcome === "unavailable" || !isOnline())) return;
    await logout();
  }, [logout]);

  const value = useMemo<AuthContextValue>(
    () => ({
      ...state,
      login: (email, password) => attempt(() => apiClient.login(email, password), false, "Login failed"),
      signup: (email, password, passwordConfirm, turnstileToken, timezone) =>
        attempt(
          () => apiClient.signup(email, password, passwordConfirm, turnstileToken, timezone),
          false,
          "Signup failed",
        ),
      loginWithGoogleCode: (code, redirectUri) =>
        attempt(() => apiClient.googleLoginWithCode(code, redirectUri), true, "Google login failed"),
      loginWithAppleCode: (code, redirectUri, clientId) =>
        attempt(() => apiClient.appleLoginWithCode(code, redirectUri, clientId), true, "Apple login failed"),
      logout,
      refreshToken,
      clearError: () => setState((s) => ({ ...s, error: null })),
      updateUser: (user) => {
        TokenStore.setUser(user);
        setState((s) => ({ ...s, user }));
      },
    }),
    [state, attempt, logout, refreshToken],
  );

  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}

// --- the gate -------------------------------------------------------------------------------------

/** Whether a gate of this window has shown a signed-in session since the page loaded. */
let gateSawSession = false;

export interface SignedInGateProps {
  children: ReactNode;
  fallback?: ReactNode;
  door?: string;
}

export function FullScreenSpinner({ text }: { text: string }) {
  return (
    <div role="status" className="flex min-h-screen flex-col items-center justify-center gap-3 text-muted-foreground">
      <span aria-hidden className="size-8 animate-spin rounded-full border-2 border-border border-t-foreground" />
      <span className="text-sm">{text}</span>
    </div>
  );
}

export function SignedInGate({ children, fallback, door }: SignedInGateProps) {
  const { isInitializing, isAuthenticated, sessionEndReason } = useAuth();
  const router = useRouter();
  if (isAuthenticated) gateSawSession = true;
  const hasFallback = fallback !== undefined;

  useEffect(() => {
    if (isInitializing || isAuthenticated || hasFallback) return;
    const target = door ?? (gateSawSession && sessionEndReason !== "deleted" ? "/signin" : "/signup");
    router.push(withNext(target, pageLocation.current()));
  }, [isInitializing, isAuthenticated, hasFallback, door, sessionEndReason, router]);

  if (isInitializing) return <FullScreenSpinner text="Loading your dashboard..." />;
  if (isAuthenticated) return <>{children}</>;
  if (hasFallback) return <>{fallback}</>;
  return null;
}

// --- verification mail resend ---------------------------------------------------------------------

export interface ResendVerificationValue {
  resendLoading: boolean;
  resendCooldown: number;
  canResend: boolean;
  resendVerificationEmail(email: string | null | undefined): Promise<void>;
}

const ResendVerificationContext = createContext<ResendVerificationValue | null>(null);

export function useResendVerification(): ResendVerificationValue {
  const value = useContext(ResendVerificationContext);
  if (!value) throw new Error("useResendVerification must be used within a ResendVerificationProvider");
  return value;
}

export function ResendVerificationProvider({ children }: { children: ReactNode }) {
  const { showToast } = useToast();
  const [loading, setLoading] = useState(false);
  const [cooldown, setCooldown] = useState(0);
  const busy = useRef({ loading: false, cooldown: 0 });
  busy.current = { loading, cooldown };

  useEffect(() => {
    const stored = Number(readLocal(resendCooldownKey));
    const left = Number.isFinite(stored) ? Math.max(0, Math.ceil((stored - Date.now()) / 1000)) : 0;
    if (left > 0) setCooldown(left);
    else removeLocal(resendCooldownKey);
  }, []);

  useEffect(() => {
    if (cooldown <= 0) return;
    const timer = setTimeout(() => {
      const next = cooldown - 1;
      if (next <= 0) removeLocal(resendCooldownKey);
      setCooldown(Math.max(0, next));
    }, 1000);
    return () => clearTimeout(timer);
  }, [cooldown]);

  const resendVerificationEmail = useCallback(
    async (email: string | null | undefined) => {
      if (!email || busy.current.loading || busy.current.cooldown > 0) return;
      busy.current = { ...busy.current, loading: true };
      setLoading(true);
      try {
        await apiClient.resendVerificationEmail(email);
        showToast("Verification email sent! Please check your inbox.", "success");
        writeLocal(resendCooldownKey, String(Date.now() + resendCooldownSeconds * 1000));
        setCooldown(resendCooldownSeconds);
      } catch (error) {
        logFailure("Failed to resend verification email:", error);
        showToast(errorMessage(error, "Failed to send verification email. Please try again."), "error");
      } finally {
        setLoading(false);
      }
    },
    [showToast],
  );

  const value = useMemo<ResendVerificationValue>(
    () => ({
      resendLoading: loading,
      resendCooldown: cooldown,
      canResend: cooldown === 0 && !loading,
      resendVerificationEmail,
    }),
    [loading, cooldown, resendVerificationEmail],
  );

  return <ResendVerificationContext.Provider value={value}>{children}</ResendVerificationContext.Provider>;
}
