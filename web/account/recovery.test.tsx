import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError, apiClient } from "@/foundation/api/client";
import type { UserProfile } from "@/foundation/api/records";

const push = vi.fn();
vi.mock("next/navigation", () => ({ useRouter: () => ({ push, replace: vi.fn() }), usePathname: () => "/" }));
const session = { isAuthenticated: false, isInitializing: false, updateUser: vi.fn() };
vi.mock("@/foundation/session/auth", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/foundation/session/auth")>()),
  useAuth: () => session,
}));

const { tokenFromPath, isVerificationSuccess } = await import("./recovery");
const { ResetPasswordContent } = await import("./ResetPasswordPage");
const { VerifyEmailContent, noTokenMessage } = await import("./VerifyEmailPage");

beforeEach(() => {
  localStorage.clear();
  push.mockReset();
  Object.assign(session, { isAuthenticated: false, isInitializing: false, updateUser: vi.fn() });
  window.history.replaceState(null, "", "/");
});

describe("the token of a link", () => {
  it.each([
    ["/reset-password/abc123", "abc123"],
    ["/reset-password/abc123/", "abc123"],
    ["/reset-password/abc/extra", "abc"],
    ["/reset-password/a%2Fb%20c", "a/b c"],
    ["/reset-password/100%", "100%"],
    ["/reset-password/%E0%A4%A", "%E0%A4%A"],
    ["/reset-password", "from-page"],
    ["/reset-password/", "from-page"],
    ["/reset-passwordX/abc", "from-page"],
    ["/verify-email/abc", "from-page"],
  ])("%s gives %s", (path, token) => {
    expect(tokenFromPath(path, "/reset-password", "from-page")).toBe(token);
  });
});

describe("verification success", () => {
  it.each([
    ["Email verified.", true],
    ["Your email has been successfully verified!", true],
    ["Email already verified", true],
    ["Success", true],
    ["Email not verified", false],
    ["This address is unverified.", false],
    ["Your email has not been verified yet.", false],
    ["The address could not be verified.", false],
    ["Verification failed: the code is expired, but success is near", false],
    ["Link received", false],
    ["", false],
  ])("%j counts as success: %s", (message, success) => {
    expect(isVerificationSuccess(message)).toBe(success);
  });
});

describe("reset password", () => {
  const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
  const banner = () => document.querySelector('[data-slot="form-error"]')?.textContent ?? "";

  it("sends the token of the address, and shows a field error beside the non-field text", async () => {
    const reset = vi.spyOn(apiClient, "resetPassword").mockRejectedValueOnce(
      new ApiError("x", 400, { new_password: ["This password is too common."], token: ["Bad token."], non_field_errors: ["Start again."] }),
    );
    window.history.replaceState(null, "", "/reset-password/tok%2Fen");
    render(<ResetPasswordContent />);
    type("New Password", "longenough");
    type("Confirm New Password", "longenough");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Reset Password" })));
    expect(reset).toHaveBeenCalledWith("tok/en", "longenough", "longenough");
    expect(screen.getByText("This password is too common.")).toBeTruthy();
    expect(banner()).toBe("Start again.");
  });

  it("shows the done card and goes to sign-in 2 s later", async () => {
    vi.useFakeTimers();
    try {
      vi.spyOn(apiClient, "resetPassword").mockResolvedValue(undefined);
      render(<ResetPasswordContent />);
      type("New Password", "longenough");
      type("Confirm New Password", "longenough");
      await act(async () => fireEvent.click(screen.getByRole("button", { name: "Reset Password" })));
      expect(screen.getByText("Password Reset Successful")).toBeTruthy();
      expect(apiClient.resetPassword).toHaveBeenCalledWith("", "longenough", "longenough");
      await act(async () => vi.advanceTimersByTime(1999));
      expect(push).not.toHaveBeenCalled();
      await act(async () => vi.advanceTimersByTime(1));
      expect(push).toHaveBeenCalledWith("/signin");
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("verify e-mail", () => {
  const verified = { id: 2, email: "sam@example.com", is_email_verified: true } as UserProfile;

  it("verifies once, takes the token out of the address and updates a signed-in user's profile", async () => {
    localStorage.setItem("access_token", "t");
    session.isAuthenticated = true;
    const verify = vi.spyOn(apiClient, "verifyEmail").mockResolvedValue({ message: "Email verified.", user: verified });
    vi.spyOn(apiClient, "getProfile").mockRejectedValue(new TypeError("Failed to fetch"));
    window.history.replaceState(null, "", "/verify-email/tok-1");
    render(<VerifyEmailContent />);
    await screen.findByText("Email Verified!");
    expect(verify).toHaveBeenCalledTimes(1);
    expect(verify).toHaveBeenCalledWith("tok-1");
    expect(window.location.pathname).toBe("/verify-email");
    expect(session.updateUser).toHaveBeenCalledWith(verified);
    expect(screen.getByText("sam@example.com")).toBeTruthy();
    expect(screen.getByRole("link", { name: "Go to Dashboard" }).getAttribute("href")).toBe("/track");
  });

  it.each([
    [{ message: "The address could not be verified." }, "The address could not be verified."],
    [{ message: "" }, "Email verification failed. The link may be invalid or expired."],
  ])("fails on a 2xx answer %j", async (answer, shown) => {
    vi.spyOn(apiClient, "verifyEmail").mockResolvedValue(answer as never);
    window.history.replaceState(null, "", "/verify-email/tok-2");
    render(<VerifyEmailContent />);
    await screen.findByText("Verification Failed");
    expect(screen.getByText(shown)).toBeTruthy();
    expect(window.location.pathname).toBe("/verify-email/tok-2");
    expect(screen.getByRole("link", { name: "Try Signing Up Again" }).getAttribute("href")).toBe("/signup");
  });

  it("sends nothing without a token", async () => {
    const verify = vi.spyOn(apiClient, "verifyEmail");
    window.history.replaceState(null, "", "/verify-email");
    render(<VerifyEmailContent />);
    await screen.findByText(noTokenMessage);
    expect(verify).not.toHaveBeenCalled();
  });
});
