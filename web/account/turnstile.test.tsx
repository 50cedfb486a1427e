import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import type { TurnstileWidgetProps } from "./TurnstileWidget";

// Sign-up in a build that carries a site key for the anti-bot check: the check's widget is a stand-in
// whose buttons report what the real one would.
const push = vi.fn();
const signup = vi.fn(async (..._args: unknown[]) => ({}));
vi.mock("next/navigation", () => ({ useRouter: () => ({ push, replace: vi.fn() }), usePathname: () => "/signup" }));
vi.mock("@/foundation/session/auth", async (importOriginal) => {
  const real = await importOriginal<typeof import("@/foundation/session/auth")>();
  return {
    returnTarget: real.returnTarget,
    useAuth: () => ({ isLoading: false, error: null, clearError: () => {}, signup }),
  };
});
vi.mock("./TurnstileWidget", () => ({
  turnstileConfigured: () => true,
  TurnstileWidget: ({ onVerify, onExpire, onError }: TurnstileWidgetProps) => (
    <div>
      <button type="button" onClick={() => onVerify("token-1")}>verify</button>
      <button type="button" onClick={() => (onVerify(null), onExpire?.())}>expire</button>
      <button type="button" onClick={() => (onVerify(null), onError?.())}>fail</button>
    </div>
  ),
}));

const { SignUpForm } = await import("./SignUpPage");

const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
const click = async (name: string) => {
  await act(async () => {
    fireEvent.click(screen.getByRole("button", { name }));
  });
};
const errorOf = (id: string) => document.getElementById(`${id}-error`)?.textContent ?? "";
const line = () => screen.queryByText(/verif/i, { selector: "p" })?.textContent ?? "";

beforeEach(() => {
  push.mockReset();
  signup.mockClear();
  window.history.replaceState(null, "", "/signup");
});

describe("sign-up with the anti-bot check", () => {
  it("without a token only the verification line shows, even with every field empty", async () => {
    render(<SignUpForm />);
    await click("Create Account");
    expect(line()).toBe("Please complete the verification");
    expect([errorOf("email"), errorOf("password"), errorOf("password-confirm")]).toEqual(["", "", ""]);
    expect(signup).not.toHaveBeenCalled();
  });

  it("a token clears the line; the field checks then run; the token is sent with the account", async () => {
    render(<SignUpForm />);
    await click("Create Account");
    await click("verify");
    expect(line()).toBe("");
    await click("Create Account");
    expect(errorOf("email")).toBe("Email is required");
    type("Email", "new@example.com");
    type("Password", "12345678");
    type("Confirm Password", "12345678");
    await click("Create Account");
    expect(signup).toHaveBeenCalledWith("new@example.com", "12345678", "12345678", "token-1", expect.any(String));
    expect(push).toHaveBeenCalledWith("/track");
  });

  it.each([
    ["expire", "Verification expired. Please verify again."],
    ["fail", "Verification failed. Please try again."],
  ])("%s drops the token and says so", async (event, text) => {
    render(<SignUpForm />);
    await click("verify");
    await click(event);
    expect(line()).toBe(text);
    type("Email", "new@example.com");
    type("Password", "12345678");
    type("Confirm Password", "12345678");
    await click("Create Account");
    expect(line()).toBe("Please complete the verification");
    expect(signup).not.toHaveBeenCalled();
  });
});
