import { beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState, type ReactNode } from "react";

// The pages are tested against a session double: what they send, what they show, where they go.
const push = vi.fn();
vi.mock("next/navigation", () => ({ useRouter: () => ({ push, replace: vi.fn() }), usePathname: () => "/signin" }));

interface FakeSession {
  isInitializing: boolean;
  isAuthenticated: boolean;
  isLoading: boolean;
  error: string | null;
  login: Mock<(...args: unknown[]) => Promise<unknown>>;
  signup: Mock<(...args: unknown[]) => Promise<unknown>>;
}
const session: { current: FakeSession } = { current: null! };

vi.mock("@/foundation/session/auth", async (importOriginal) => {
  const real = await importOriginal<typeof import("@/foundation/session/auth")>();
  return {
    returnTarget: real.returnTarget,
    useAuth: () => {
      const [error, setError] = useState<string | null>(session.current.error);
      // Like the session: a failure records its message (or the fallback) and is thrown on.
      const recording =
        (call: (...args: unknown[]) => Promise<unknown>, fallback: string) =>
        async (...args: unknown[]) => {
          try {
            return await call(...args);
          } catch (e) {
            setError((e as Error).message || fallback);
            throw e;
          }
        };
      return {
        ...session.current,
        error,
        clearError: () => setError(null),
        login: recording((...a) => session.current.login(...a), "Login failed"),
        signup: recording((...a) => session.current.signup(...a), "Signup failed"),
      };
    },
  };
});

const { SignInPage } = await import("./SignInPage");
const { SignUpForm } = await import("./SignUpPage");
const { GuestOnlyGate } = await import("./GuestOnlyGate");
const { isValidEmail, firstFieldText } = await import("./validation");

function refusal(message: string, body: Record<string, unknown>) {
  return Object.assign(new Error(message), { status: 400, fieldErrors: body });
}

function setAddress(search: string) {
  window.history.replaceState(null, "", `/signin${search}`);
}

const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
const submit = async (label: string) => {
  await act(async () => {
    fireEvent.click(screen.getByRole("button", { name: label }));
  });
};
const errorOf = (id: string) => document.getElementById(`${id}-error`)?.textContent ?? "";
const banner = () => document.querySelector('[data-slot="form-error"]')?.textContent ?? "";

beforeEach(() => {
  push.mockReset();
  setAddress("");
  session.current = {
    isInitializing: false,
    isAuthenticated: false,
    isLoading: false,
    error: null,
    login: vi.fn(async () => ({})),
    signup: vi.fn(async () => ({})),
  };
});

describe("e-mail rule", () => {
  it.each([
    ["a@b.co", true],
    ["first.last@sub.example.org", true],
    [" a@b.co", false],
    ["a@b.co ", false],
    ["a@b", false],
    ["a@@b.co", false],
    ["@b.co", false],
    ["a b@c.de", false],
  ])("%j -> %s", (text, ok) => expect(isValidEmail(text)).toBe(ok));

  it("takes the first text of a field error", () => {
    expect(firstFieldText("bad")).toBe("bad");
    expect(firstFieldText(["first", "second"])).toBe("first");
    expect(firstFieldText([])).toBe("");
    expect(firstFieldText({ nested: "x" })).toBe("");
  });
});

describe("sign-in page", () => {
  it("checks the fields locally and sends nothing while one fails", async () => {
    render(<SignInPage />);
    await submit("Sign In");
    expect(errorOf("email")).toBe("Email is required");
    expect(errorOf("password")).toBe("Password is required");
    type("Email", " alex@example.com");
    expect(errorOf("email")).toBe("");
    await submit("Sign In");
    expect(errorOf("email")).toBe("Please enter a valid email");
    expect(session.current.login).not.toHaveBeenCalled();
  });

  it("signs in and follows a safe next path, or goes to /track for an unsafe one", async () => {
    for (const [next, target] of [
      ["/history?day=2026-01-02", "/history?day=2026-01-02"],
      ["//evil.example", "/track"],
      ["/\\evil.example", "/track"],
      ["https://evil.example/", "/track"],
      ["/a\nb", "/track"],
    ]) {
      push.mockReset();
      setAddress(`?next=${encodeURIComponent(next)}`);
      const view = render(<SignInPage />);
      type("Email", "alex@example.com");
      type("Password", "Password123!");
      await submit("Sign In");
      expect(session.current.login).toHaveBeenLastCalledWith("alex@example.com", "Password123!");
      expect(push).toHaveBeenCalledWith(target);
      view.unmount();
    }
  });

  it("puts the service's field errors under the fields and hides the banner; other refusals go to the banner", async () => {
    session.current.login.mockRejectedValueOnce(refusal("Enter a valid email address.", { email: ["Enter a valid email address."] }));
    render(<SignInPage />);
    type("Email", "alex@example.com");
    type("Password", "wrong");
    await submit("Sign In");
    expect(errorOf("email")).toBe("Enter a valid email address.");
    expect(banner()).toBe("");
    expect(push).not.toHaveBeenCalled();

    session.current.login.mockRejectedValueOnce(refusal("Invalid email or password.", { detail: "Invalid email or password." }));
    await submit("Sign In");
    expect(errorOf("email")).toBe("");
    expect(banner()).toBe("Invalid email or password.");
  });
});

describe("sign-up page", () => {
  it.each([
    ["", "", "", ["Email is required", "Password is required", "Please confirm your password"]],
    ["a@b.co", "1234567", "1234567", ["", "Password must be at least 8 characters", ""]],
    ["a@b.co", "12345678", "12345679", ["", "", "Passwords do not match"]],
  ])("local checks for %j / %j / %j", async (email, password, confirm, expected) => {
    render(<SignUpForm />);
    type("Email", email);
    type("Password", password);
    type("Confirm Password", confirm);
    await submit("Create Account");
    expect([errorOf("email"), errorOf("password"), errorOf("password-confirm")]).toEqual(expected);
    expect(session.current.signup).not.toHaveBeenCalled();
  });

  it("without a site key in the build it signs up without a check token, with the device zone", async () => {
    setAddress("?next=%2Fsettings");
    render(<SignUpForm />);
    type("Email", "new@example.com");
    type("Password", "12345678");
    type("Confirm Password", "12345678");
    await submit("Create Account");
    expect(session.current.signup).toHaveBeenCalledWith("new@example.com", "12345678", "12345678", "", expect.any(String));
    expect(push).toHaveBeenCalledWith("/settings");
  });

  it("maps the service's field errors, password_confirmation included, and the check's refusal", async () => {
    session.current.signup.mockRejectedValueOnce(
      refusal("x", { password_confirmation: ["Mismatch from the service."], turnstile_token: "Check failed." }),
    );
    render(<SignUpForm />);
    type("Email", "new@example.com");
    type("Password", "12345678");
    type("Confirm Password", "12345678");
    await submit("Create Account");
    expect(errorOf("password-confirm")).toBe("Mismatch from the service.");
    expect(screen.getByText("Check failed.")).toBeTruthy();
    expect(banner()).toBe("");
  });
});

describe("guest gate", () => {
  function gate(children: ReactNode = <p>form</p>) {
    return render(<GuestOnlyGate>{children}</GuestOnlyGate>);
  }

  it("shows a spinner while the session starts, the page when signed out", () => {
    session.current.isInitializing = true;
    const view = gate();
    expect(screen.getByText("Loading...")).toBeTruthy();
    view.unmount();
    session.current.isInitializing = false;
    gate();
    expect(screen.getByText("form")).toBeTruthy();
  });

  it.each([
    ["?next=%2Fstatistics", "/statistics"],
    ["?next=%2F%2Fevil.example", "/track"],
    ["", "/track"],
  ])("sends a signed-in user on (%s -> %s) without the form", (search, target) => {
    session.current.isAuthenticated = true;
    setAddress(search);
    gate();
    expect(screen.queryByText("form")).toBeNull();
    expect(push).toHaveBeenCalledWith(target);
  });
});

describe("developer notice", () => {
  it("shows the override in force and puts the default server back", async () => {
    const { DevServerNotice } = await import("./DevServerNotice");
    localStorage.setItem("qn_dev_mode", "true");
    localStorage.setItem("qn_dev_api_url", "https://10.0.0.5:8000/api/");
    render(<DevServerNotice />);
    expect(screen.getByText("Developer settings are in force")).toBeTruthy();
    expect(screen.getByText("https://10.0.0.5:8000/api/")).toBeTruthy();
    expect(screen.queryByText("Forced offline")).toBeNull();
    fireEvent.click(screen.getByText("Use the default server"));
    expect(screen.queryByText("Developer settings are in force")).toBeNull();
    expect(localStorage.getItem("qn_dev_api_url")).toBeNull();
    localStorage.clear();
  });
});
