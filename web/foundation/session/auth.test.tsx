import { act, render, renderHook, screen, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError, apiClient } from "../api/client";
import type { UserProfile } from "../api/records";
import { setApiReachable } from "../connectivity";
import { pageLocation } from "../navigation";
import { setApiBaseOverride, setDeveloperMode } from "../devMode";
import { dataStore } from "../store/dataStore";
import { makeToken } from "../testing/loopbackServer";
import { ToastProvider } from "../toast/ToastProvider";
import {
  AuthProvider,
  ResendVerificationProvider,
  SignedInGate,
  onSessionEnd,
  returnTarget,
  safeReturnPath,
  useAuth,
  useResendVerification,
  withNext,
} from "./auth";

const push = vi.fn();
vi.mock("next/navigation", () => ({ useRouter: () => ({ push, replace: vi.fn(), back: vi.fn() }) }));

const user = (id: number, email = "ann@example.com") => ({ id, email, is_email_verified: true }) as UserProfile;
const fresh = () => makeToken("access");
const expired = () => makeToken("access", Math.floor(Date.now() / 1000) - 60);

function storeSession(access: string, u: UserProfile = user(1)) {
  localStorage.setItem("access_token", access);
  localStorage.setItem("refresh_token", "refresh-1");
  localStorage.setItem("user_data", JSON.stringify(u));
}

const wrapper = ({ children }: { children: ReactNode }) => <AuthProvider>{children}</AuthProvider>;

beforeEach(() => {
  localStorage.clear();
  setApiReachable(true);
  push.mockReset();
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(pageLocation, "assign").mockImplementation(() => {});
});
afterEach(() => {
  dataStore.clearCache();
});

describe("useAuth", () => {
  it("fails outside its provider", () => {
    expect(() => renderHook(() => useAuth())).toThrow("useAuth must be used within an AuthProvider");
  });
});

describe("a new API base", () => {
  it("ends the window's session locally, without telling either service", async () => {
    storeSession(fresh());
    vi.spyOn(apiClient, "getProfile").mockResolvedValue(user(1));
    const logout = vi.spyOn(apiClient, "logout");
    const { result } = renderHook(() => useAuth(), { wrapper });
    await waitFor(() => expect(result.current.isAuthenticated).toBe(true));

    act(() => {
      setDeveloperMode(true);
      setApiBaseOverride("https://staging.example.org/api/");
    });
    expect(result.current.isAuthenticated).toBe(false);
    expect(result.current.sessionEndReason).toBe("api-base-changed");
    expect(localStorage.getItem("access_token")).toBeNull();
    expect(logout).not.toHaveBeenCalled();
    act(() => setDeveloperMode(false));
  });
});

describe("start-up restore", () => {
  it("starts signed in without waiting for the network, then takes the service's profile", async () => {
    storeSession(fresh(), user(1, "old@example.com"));
    let answer!: (u: UserProfile) => void;
    vi.spyOn(apiClient, "getProfile").mockReturnValue(new Promise((r) => (answer = r)));
    const { result } = renderHook(() => useAuth(), { wrapper });
    await waitFor(() => expect(result.current.isInitializing).toBe(false));
    expect(result.current.isAuthenticated).toBe(true);
    expect(result.current.user?.email).toBe("old@example.com");
    act(() => answer(user(1, "new@example.com")));
    await waitFor(() => expect(result.current.user?.email).toBe("new@example.com"));
    expect(JSON.parse(localStorage.getItem("user_data")!).email).toBe("new@example.com");
  });

  it("starts signed in offline with an expired token, without any request", async () => {
    storeSession(expired());
    setApiReachable(false);
    const refresh = vi.spyOn(apiClient, "refreshSession");
    const { result } = renderHook(() => useAuth(), { wrapper });
    await waitFor(() => expect(result.current.isInitializing).toBe(false));
    expect(result.current.isAuthenticated).toBe(true);
    expect(result.current.user?.id).toBe(1);
    expect(refresh).not.toHaveBeenCalled();
  });

  it.each([
    ["the reachable service refuses the refresh: signed out, keys cleared", "refused", true, false],
    ["the service became unreachable during the refresh: signed in", "unavailable", false, true],
    ["the reachable service could not answer the refresh (503): signed in", "unavailable", true, true],
  ] as const)("at start with an expired token, %s", async (_, outcome, reachable, keeps) => {
    storeSession(expired());
    vi.spyOn(apiClient, "refreshSession").mockImplementation(async () => {
      setApiReachable(reachable);
      return outcome;
    });
    const { result } = renderHook(() => useAuth(), { wrapper });
    await waitFor(() => expect(result.current.isInitializing).toBe(false));
    expect(result.current.isAuthenticated).toBe(keeps);
    expect(localStorage.getItem("access_token") !== null).toBe(keeps);
  });

  it("refreshes an expired token, then fetches the profile", async () => {
    storeSession(expired());
    const next = fresh();
    vi.spyOn(apiClient, "refreshSession").mockImplementation(async () => {
      localStorage.setItem("access_token", next);
      return "refreshed";
    });
    vi.spyOn(apiClient, "getProfile").mockResolvedValue(user(1, "new@example.com"));
    const { result } = renderHook(() => useAuth(), { wrapper });
    await waitFor(() => expect(result.current.isInitializing).toBe(false));
    expect(result.current.tokens).toEqual({ access: next, refresh: "refresh-1" });
    expect(result.current.user?.email).toBe("new@example.com");
  });

  it("clears the session keys when the stored user record does not parse", async () => {
    storeSession(fresh());
    localStorage.setItem("user_data", "{broken");
    const { result } = renderHook(() => useAuth(), { wrapper });
    await waitFor(() => expect(result.current.isInitializing).toBe(false));
    expect(result.current.isAuthenticated).toBe(false);
    expect(localStorage.getItem("access_token")).toBeNull();
    expect(console.error).toHaveBeenCalledWith("Auth initialization error:", expect.anything());
  });

  it("starts signed out with only some of the keys, clearing them", async () => {
    localStorage.setItem("access_token", fresh());
    const { result } = renderHook(() => useAuth(), { wrapper });
    await waitFor(() => expect(result.current.isInitializing).toBe(false));
    expect(result.current.isAuthenticated).toBe(false);
    expect(localStorage.length).toBe(0);
  });
});

describe("refreshing the session", () => {
  it.each([
    ["refused by the reachable service signs out", "refused", true, false],
    ["that could not reach the service keeps the session", "unavailable", false, true],
    ["that the service could not answer now keeps the session", "unavailable", true, true],
  ] as const)("a refresh %s", async (_, outcome, reachable, keeps) => {
    storeSession(fresh());
    vi.spyOn(apiClient, "getProfile").mockResolvedValue(user(1));
    vi.spyOn(apiClient, "logout").mockImplementation(async () => {
      localStorage.removeItem("access_token");
    });
    const { result } = renderHook(() => useAuth(), { wrapper });
    await waitFor(() => expect(result.current.isAuthenticated).toBe(true));
    vi.spyOn(apiClient, "refreshSession").mockImplementation(async () => {
      setApiReachable(reachable);
      return outcome;
    });
    await act(() => result.current.refreshToken());
    expect(result.current.isAuthenticated).toBe(keeps);
    expect(localStorage.getItem("access_token") !== null).toBe(keeps);
  });
});

describe("signing in and out", () => {
  it("stores a sign-in, and records a refusal's text and rethrows", async () => {
    const { result } = renderHook(() => useAuth(), { wrapper });
    await waitFor(() => expect(result.current.isInitializing).toBe(false));
    vi.spyOn(apiClient, "login").mockRejectedValueOnce(new ApiError("Wrong password", 400, {}));
    await act(() => expect(result.current.login("a@b.c", "x")).rejects.toThrow("Wrong password"));
    expect(result.current.error).toBe("Wrong password");
    expect(result.current.isAuthenticated).toBe(false);

    const tokens = { access: fresh(), refresh: "r9" };
    vi.spyOn(apiClient, "googleLoginWithCode").mockResolvedValue({
      tokens,
      user: user(4),
      social_account: { provider: "google", name: "Ann" },
    });
    await act(() => result.current.loginWithGoogleCode("code", "http://127.0.0.1:21849/"));
    expect(result.current).toMatchObject({ isAuthenticated: true, error: null, socialAccount: { provider: "google" } });
    expect(localStorage.getItem("refresh_token")).toBe("r9");
    expect(JSON.parse(localStorage.getItem("social_account")!)).toEqual({ provider: "google", name: "Ann" });
  });

  it("signs out: tells the service, clears keys, caches and answers, and runs the registered clean-ups", async () => {
    storeSession(fresh());
    vi.spyOn(apiClient, "getProfile").mockResolvedValue(user(1));
    const serverLogout = vi.spyOn(apiClient, "logout").mockRejectedValue(new Error("down"));
    const cleanup = vi.fn();
    const stop = onSessionEnd(cleanup);
    localStorage.setItem("lastAnswer:stats:1", "{}");
    localStorage.setItem("floating-panel-last-session", "{}");
    localStorage.setItem("theme", "dark");
    dataStore.setActivities([{ id: 1 } as never]);
    const { result } = renderHook(() => useAuth(), { wrapper });
    await waitFor(() => expect(result.current.isAuthenticated).toBe(true));
    await act(() => result.current.logout({ reason: "deleted", navigate: true }));
    expect(serverLogout).toHaveBeenCalled();
    expect(console.error).toHaveBeenCalledWith("Logout error:", "down");
    expect(Object.keys(localStorage)).toEqual(["theme"]);
    expect(dataStore.getState().activities).toEqual([]);
    expect(cleanup).toHaveBeenCalledTimes(1);
    expect(result.current).toMatchObject({ isAuthenticated: false, sessionEndReason: "deleted" });
    expect(pageLocation.assign).toHaveBeenCalledWith("/");
    stop();
  });

  it("follows the end of an expired session by loading the start page", async () => {
    storeSession(fresh());
    vi.spyOn(apiClient, "getProfile").mockResolvedValue(user(1));
    const { result } = renderHook(() => useAuth(), { wrapper });
    await waitFor(() => expect(result.current.isAuthenticated).toBe(true));
    act(() => {
      window.dispatchEvent(new Event("auth:session-expired"));
    });
    expect(result.current.isAuthenticated).toBe(false);
    expect(pageLocation.assign).toHaveBeenCalledWith("/");
  });
});

describe("return paths", () => {
  it.each([
    ["/history?day=2025-05-10", "/history?day=2025-05-10"],
    ["  /track  ", "/track"],
    ["//evil.example", null],
    ["/\\evil.example", null],
    ["/a\\b", null],
    ["/a\nb", null],
    ["/a\u007fb", null],
    ["https://evil.example/", null],
    ["/.//evil.example/x", null],
    ["/..//evil.example", null],
    ["/%2e//evil.example", null],
    ["/a/..//evil.example", null],
    ["/%2F%2Fevil.example", "/%2F%2Fevil.example"],
    ["/settings/./tags", "/settings/./tags"],
    ["", null],
  ])("safeReturnPath(%j)", (path, expected) => {
    expect(safeReturnPath(path)).toBe(expected);
    expect(returnTarget(path)).toBe(expected ?? "/track");
  });

  it("adds the encoded path as next only when it is safe", () => {
    expect(withNext("/signin", "/history?day=1")).toBe("/signin?next=%2Fhistory%3Fday%3D1");
    expect(withNext("/signin", "//x")).toBe("/signin");
  });
});

describe("SignedInGate", () => {
  it("sends a signed-out user to sign-up, and after a sign-out in this window to sign-in", async () => {
    vi.resetModules();
    const auth = await import("./auth");
    const client = (await import("../api/client")).apiClient;
    vi.spyOn(client, "getProfile").mockResolvedValue(user(1));
    vi.spyOn(client, "logout").mockResolvedValue();
    window.history.pushState(null, "", "/history?day=2025-05-10");

    const first = render(
      <auth.AuthProvider>
        <auth.SignedInGate>
          <p>History</p>
        </auth.SignedInGate>
      </auth.AuthProvider>,
    );
    expect(screen.getByText("Loading your dashboard...")).toBeTruthy();
    await waitFor(() => expect(push).toHaveBeenCalledWith("/signup?next=%2Fhistory%3Fday%3D2025-05-10"));
    first.unmount();

    storeSession(fresh());
    let signOut!: () => Promise<void>;
    function SignOut() {
      signOut = auth.useAuth().logout;
      return null;
    }
    render(
      <auth.AuthProvider>
        <SignOut />
        <auth.SignedInGate>
          <p>History</p>
        </auth.SignedInGate>
      </auth.AuthProvider>,
    );
    await screen.findByText("History");
    push.mockReset();
    await act(() => signOut());
    await waitFor(() => expect(push).toHaveBeenCalledWith("/signin?next=%2Fhistory%3Fday%3D2025-05-10"));
    window.history.pushState(null, "", "/");
  });

  it("shows the fallback to a signed-out user instead of leaving", async () => {
    render(
      <AuthProvider>
        <SignedInGate fallback={<p>Please sign in</p>}>
          <p>Secret</p>
        </SignedInGate>
      </AuthProvider>,
    );
    await screen.findByText("Please sign in");
    expect(push).not.toHaveBeenCalled();
  });
});

describe("verification mail resend", () => {
  const resendWrapper = ({ children }: { children: ReactNode }) => (
    <ToastProvider>
      <ResendVerificationProvider>{children}</ResendVerificationProvider>
    </ToastProvider>
  );

  it("resumes a running cooldown when the window opens again", async () => {
    localStorage.setItem("resend_verification_cooldown", String(Date.now() + 40_000));
    const send = vi.spyOn(apiClient, "resendVerificationEmail");
    const { result } = renderHook(() => useResendVerification(), { wrapper: resendWrapper });
    await waitFor(() => expect(result.current.resendCooldown).toBe(40));
    expect(result.current.canResend).toBe(false);
    await act(() => result.current.resendVerificationEmail("ann@example.com"));
    expect(send).not.toHaveBeenCalled();
  });

  it("sends, confirms, and starts a 60-second cooldown", async () => {
    const send = vi.spyOn(apiClient, "resendVerificationEmail").mockResolvedValue();
    const { result } = renderHook(() => useResendVerification(), { wrapper: resendWrapper });
    const before = Date.now();
    await act(() => result.current.resendVerificationEmail("ann@example.com"));
    const after = Date.now();
    expect(send).toHaveBeenCalledWith("ann@example.com");
    expect(screen.getByRole("alert").textContent).toContain("Verification email sent! Please check your inbox.");
    expect(result.current.resendCooldown).toBe(60);
    // The end stored is 60 s after the moment of sending (however slow the machine is).
    const stored = Number(localStorage.getItem("resend_verification_cooldown"));
    expect(stored).toBeGreaterThanOrEqual(before + 60_000);
    expect(stored).toBeLessThanOrEqual(after + 60_000);
  });

  it("shows the failure's text and starts no cooldown", async () => {
    vi.spyOn(apiClient, "resendVerificationEmail").mockRejectedValue(new Error(""));
    const { result } = renderHook(() => useResendVerification(), { wrapper: resendWrapper });
    await act(() => result.current.resendVerificationEmail("ann@example.com"));
    expect(screen.getByRole("alert").textContent).toContain("Failed to send verification email. Please try again.");
    expect(result.current.resendCooldown).toBe(0);
    expect(localStorage.getItem("resend_verification_cooldown")).toBeNull();
  });

  it("fails outside its provider", () => {
    expect(() => renderHook(() => useResendVerification())).toThrow(
      "useResendVerification must be used within a ResendVerificationProvider",
    );
  });
});
