import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { settings } from "@/foundation/settings";
import { installFakeShell, type FakeShell } from "@/foundation/shell/fake";

const push = vi.fn();
vi.mock("next/navigation", () => ({ useRouter: () => ({ push, replace: vi.fn() }) }));
const session = {
  isLoading: false,
  loginWithGoogleCode: vi.fn(async (..._args: unknown[]) => ({})),
  loginWithAppleCode: vi.fn(async (..._args: unknown[]) => ({})),
};
vi.mock("@/foundation/session/auth", () => ({ useAuth: () => session }));

const { AppleSignInButton, GoogleSignInButton, ProviderButtons } = await import("./ProviderButtons");
const { codeFromAppleRedirect, isSignInCancelled, signInButtonState, googleLabel, appleLabel } = await import("./signInRules");

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}
const settle = () => act(() => new Promise((r) => setTimeout(r, 0)));

describe("button state", () => {
  it.each([
    [true, false, { label: "Cancel", action: "cancel", busy: true, disabled: false }],
    [true, true, { label: "Cancel", action: "cancel", busy: true, disabled: false }],
    [false, false, { label: "Sign in with Google", action: "start", busy: false, disabled: false }],
    [false, true, { label: "Sign in with Google", action: "start", busy: false, disabled: true }],
  ])("busy %s, loading %s", (busy, loading, view) => {
    expect(signInButtonState(busy, "Sign in with Google", loading)).toEqual(view);
  });

  it.each([
    [googleLabel, "signin_with", "Sign in with Google"],
    [googleLabel, "signup_with", "Sign up with Google"],
    [googleLabel, "continue_with", "Continue with Google"],
    [googleLabel, "signin", "Sign in"],
    [googleLabel, "anything", "Sign in with Google"],
    [googleLabel, undefined, "Sign in with Google"],
    [appleLabel, "signup", "Sign up with Apple"],
    [appleLabel, "signin", "Sign in with Apple"],
    [appleLabel, "continue", "Sign in with Apple"],
  ])("%o of %s reads %s", (label, kind, text) => {
    expect(label(kind)).toBe(text);
  });
});

describe("isSignInCancelled", () => {
  it.each([
    ["OAuth sign-in was cancelled", true],
    [new Error("Request CANCELED by the user"), true],
    [new Error("canceled"), true],
    [{ message: "popup_closed_by_user" }, true],
    ["The sign-in window was closed", true],
    ["Apple sign-in error: user_cancelled_authorize", true],
    ["", false],
    [{ reason: "cancelled" }, false],
    [{ message: null }, false],
    [new Error("No authorization code in callback"), false],
    [42, false],
  ])("%o: %s", (error, answer) => {
    expect(isSignInCancelled(error)).toBe(answer);
  });
});

describe("the in-app window's redirect", () => {
  const state = "0123456789abcdef0123456789abcdef";
  it.each([
    [`http://127.0.0.1:8000/?code=c1&state=${state}`, "c1"],
    [`http://127.0.0.1:8000/?state=${state}&code=c%2F2#frag`, "c/2"],
    [`http://127.0.0.1:8000/?code=c1&error=user_denied&state=${state}`, "Apple sign-in error: user_denied"],
    [`http://127.0.0.1:8000/?error=invalid_request`, "Apple sign-in error: invalid_request"],
    [`http://127.0.0.1:8000/?state=${state}`, "No authorization code received from Apple"],
    [`http://127.0.0.1:8000/?code=&state=${state}`, "No authorization code received from Apple"],
    ["http://127.0.0.1:8000/?code=c1&state=ffffffffffffffffffffffffffffffff", "Apple sign-in was answered by something else — please try again"],
    ["http://127.0.0.1:8000/?code=c1", "Apple sign-in was answered by something else — please try again"],
    ["not an address", "Failed to parse Apple OAuth callback"],
    [{ href: "http://127.0.0.1:8000/?code=c1" }, "Failed to parse Apple OAuth callback"],
  ])("%o gives %s", (payload, outcome) => {
    let got: string;
    try {
      got = codeFromAppleRedirect(payload, state);
    } catch (error) {
      got = (error as Error).message;
    }
    expect(got).toBe(outcome);
  });
});

let shell: FakeShell;
let errors: string[];
// The providers of a test build, whatever profile this run was built with.
const built = { ...settings };
beforeEach(() => {
  Object.assign(settings, { googleClientId: "test-client", googleSignInHost: "127.0.0.1:8020", appleSignInHost: "127.0.0.1:8021" });
  shell = installFakeShell();
  push.mockReset();
  session.isLoading = false;
  session.loginWithGoogleCode.mockReset().mockResolvedValue({});
  session.loginWithAppleCode.mockReset().mockResolvedValue({});
  errors = [];
  vi.spyOn(console, "error").mockImplementation((...args: unknown[]) => void errors.push(args.map(String).join(" ")));
});
afterEach(() => {
  shell.uninstall();
  Object.assign(settings, built);
});

const commands = () => shell.calls.map((c) => c.command).filter((c) => !c.startsWith("plugin:"));

describe("Google", () => {
  /** Each wait_for_oauth_callback waits for the test to answer it. */
  function answerWaits() {
    const waits: ReturnType<typeof deferred<unknown>>[] = [];
    shell.handle("wait_for_oauth_callback", () => {
      const wait = deferred<unknown>();
      waits.push(wait);
      return wait.promise;
    });
    return waits;
  }
  const openedUrl = (n = 0) => new URL(String(shell.calls.filter((c) => c.command === "open_url")[n].args.url));
  const button = (name: string) => screen.getByRole("button", { name });

  it("opens the authorization address, checks the state, exchanges the code and goes to /track", async () => {
    const waits = answerWaits();
    render(<GoogleSignInButton />);
    fireEvent.click(button("Sign in with Google"));
    await settle();
    expect(button("Cancel")).toBeTruthy();
    const url = openedUrl();
    expect(url.origin + url.pathname).toBe(`http://${settings.googleSignInHost}/o/oauth2/v2/auth`);
    expect([...url.searchParams.keys()]).toEqual(["client_id", "redirect_uri", "response_type", "scope", "prompt", "access_type", "state"]);
    expect(Object.fromEntries(url.searchParams)).toMatchObject({
      client_id: settings.googleClientId,
      redirect_uri: "http://localhost:21849",
      response_type: "code",
      scope: "openid email profile",
      prompt: "select_account",
      access_type: "offline",
    });
    const state = url.searchParams.get("state")!;
    expect(state).toMatch(/^[0-9a-f]{32}$/);
    await act(async () => waits[0].resolve({ code: "4/0Ab", redirect_uri: "http://localhost:21849", state }));
    expect(session.loginWithGoogleCode).toHaveBeenCalledWith("4/0Ab", "http://localhost:21849");
    expect(push).toHaveBeenCalledWith("/track");
    expect(commands()).toEqual(["start_oauth_server", "open_url", "wait_for_oauth_callback", "cancel_oauth_wait"]);
    expect(button("Sign in with Google")).toBeTruthy();
    // nothing secret went to the console
    expect(errors.join("\n")).not.toContain(state);
  });

  it.each([
    ["another state", (s: string) => s.replace(/./, (c) => (c === "0" ? "1" : "0"))],
    ["no state", () => ""],
  ])("refuses an answer with %s, exchanges nothing and reports the text", async (_, stateOf) => {
    const waits = answerWaits();
    const onError = vi.fn();
    render(<GoogleSignInButton onError={onError} />);
    fireEvent.click(button("Sign in with Google"));
    await settle();
    const state = openedUrl().searchParams.get("state")!;
    await act(async () => waits[0].resolve({ code: "c", redirect_uri: "http://localhost:21849", state: stateOf(state) }));
    expect(session.loginWithGoogleCode).not.toHaveBeenCalled();
    expect(onError).toHaveBeenCalledWith("Google sign-in was answered by something else — please try again");
    expect(errors).toEqual(["Desktop Google Sign-In Error: Google sign-in was answered by something else — please try again"]);
    expect(commands().at(-1)).toBe("cancel_oauth_wait");
  });

  it.each([
    ["OAuth sign-in was cancelled", null, false],
    ["OAuth error: access_denied", null, true],
    ["No authorization code in callback", "Google sign-in failed", true],
  ])("a wait that fails with %j reports %j", async (text, reported, logged) => {
    const waits = answerWaits();
    const onError = vi.fn();
    render(<GoogleSignInButton onError={onError} />);
    fireEvent.click(button("Sign in with Google"));
    await settle();
    await act(async () => waits[0].reject(text));
    expect(onError.mock.calls).toEqual(reported ? [[reported]] : []);
    expect(errors.length > 0).toBe(logged);
    expect(button("Sign in with Google")).toBeTruthy();
  });

  it("cancel then an immediate retry keeps the new listener and signs in with the new state", async () => {
    const waits = answerWaits();
    render(<GoogleSignInButton />);
    fireEvent.click(button("Sign in with Google"));
    await settle();
    fireEvent.click(button("Cancel"));
    expect(commands()).toEqual(["start_oauth_server", "open_url", "wait_for_oauth_callback", "cancel_oauth_wait"]);
    fireEvent.click(button("Sign in with Google"));
    await settle();
    // the first wait ends late, with the shell's cancellation, after the new flow has its listener
    await act(async () => waits[0].reject("OAuth sign-in was cancelled"));
    expect(commands()).toEqual([
      "start_oauth_server", "open_url", "wait_for_oauth_callback", "cancel_oauth_wait",
      "start_oauth_server", "open_url", "wait_for_oauth_callback",
    ]);
    const first = openedUrl(0).searchParams.get("state");
    const second = openedUrl(1).searchParams.get("state")!;
    expect(second).not.toBe(first);
    await act(async () => waits[1].resolve({ code: "c2", redirect_uri: "http://localhost:21849", state: second }));
    expect(session.loginWithGoogleCode).toHaveBeenCalledTimes(1);
    expect(session.loginWithGoogleCode).toHaveBeenCalledWith("c2", "http://localhost:21849");
    expect(commands().at(-1)).toBe("cancel_oauth_wait");
    expect(errors).toEqual([]);
  });

  it("a flow cancelled while the browser opens leaves the listener to the retry", async () => {
    const waits = answerWaits();
    const opens: ReturnType<typeof deferred<null>>[] = [];
    shell.handle("open_url", () => {
      const open = deferred<null>();
      opens.push(open);
      return open.promise;
    });
    render(<GoogleSignInButton />);
    fireEvent.click(button("Sign in with Google"));
    await settle();
    fireEvent.click(button("Cancel"));
    fireEvent.click(button("Sign in with Google"));
    await settle();
    // the first browser opens only now, after the retry armed its listener
    await act(async () => opens[0].resolve(null));
    await act(async () => opens[1].resolve(null));
    expect(commands()).toEqual([
      "start_oauth_server", "open_url", "cancel_oauth_wait", "start_oauth_server", "open_url", "wait_for_oauth_callback",
    ]);
    const state = new URL(String(shell.calls.filter((c) => c.command === "open_url")[1].args.url)).searchParams.get("state")!;
    await act(async () => waits[0].resolve({ code: "c", redirect_uri: "http://localhost:21849", state }));
    expect(session.loginWithGoogleCode).toHaveBeenCalledTimes(1);
  });

  it("never exchanges a code that comes back to a cancelled flow", async () => {
    const waits = answerWaits();
    render(<GoogleSignInButton />);
    fireEvent.click(button("Sign in with Google"));
    await settle();
    const state = openedUrl().searchParams.get("state")!;
    fireEvent.click(button("Cancel"));
    await act(async () => waits[0].resolve({ code: "late", redirect_uri: "http://localhost:21849", state }));
    expect(session.loginWithGoogleCode).not.toHaveBeenCalled();
    expect(push).not.toHaveBeenCalled();
  });

  it("shows the service's refusal through the session and the error callback", async () => {
    const waits = answerWaits();
    const onError = vi.fn();
    session.loginWithGoogleCode.mockRejectedValue(new Error("Google sign-in failed: the code is invalid or expired."));
    render(<GoogleSignInButton text="signup_with" onError={onError} />);
    fireEvent.click(button("Sign up with Google"));
    await settle();
    const state = openedUrl().searchParams.get("state")!;
    await act(async () => waits[0].resolve({ code: "invalid", redirect_uri: "http://localhost:21849", state }));
    expect(onError).toHaveBeenCalledWith("Google sign-in failed: the code is invalid or expired.");
    expect(push).not.toHaveBeenCalled();
  });

  it("is disabled while another sign-in of the session runs", () => {
    session.isLoading = true;
    render(<GoogleSignInButton />);
    expect((button("Sign in with Google") as HTMLButtonElement).disabled).toBe(true);
  });
});

describe("Apple", () => {
  const appleWindow = () => shell.windows.get("apple-auth");
  function opensWindow() {
    shell.handle("open_oauth_webview", (args) => {
      shell.windows.set(String(args.label), { visible: true, options: args });
      return null;
    });
  }
  const opened = () => shell.calls.find((c) => c.command === "open_oauth_webview")!.args as Record<string, string>;
  const stateOf = () => new URL(opened().url).searchParams.get("state")!;
  const redirect = (query: string) => act(async () => shell.emit("oauth-webview-callback", `${settings.webOrigin}/?${query}`));
  const button = (name: string) => screen.getByRole("button", { name });

  it("listens before it opens the window, and exchanges the code of the redirect", async () => {
    opensWindow();
    render(<AppleSignInButton />);
    fireEvent.click(button("Sign in with Apple"));
    await settle();
    const order = shell.calls.map((c) => (c.command === "plugin:event|listen" ? `listen ${c.args.event}` : c.command));
    expect(order.indexOf("listen oauth-webview-callback")).toBeLessThan(order.indexOf("open_oauth_webview"));
    const args = opened();
    expect(args).toMatchObject({ redirectPrefix: `${settings.webOrigin}/`, label: "apple-auth", title: "Sign in with Apple" });
    const url = new URL(args.url);
    expect(url.origin + url.pathname).toBe(`http://${settings.appleSignInHost}/auth/authorize`);
    expect([...url.searchParams.keys()]).toEqual(["client_id", "redirect_uri", "response_type", "response_mode", "state"]);
    expect(Object.fromEntries(url.searchParams)).toMatchObject({
      client_id: settings.appleServicesId,
      redirect_uri: settings.webOrigin,
      response_type: "code",
      response_mode: "query",
    });
    expect(stateOf()).toMatch(/^[0-9a-f]{32}$/);
    await vi.waitFor(() => expect(shell.listenerCount("quenlo://close-requested")).toBe(1));
    await redirect(`code=apple-1&state=${stateOf()}`);
    expect(session.loginWithAppleCode).toHaveBeenCalledWith("apple-1", settings.webOrigin, settings.appleServicesId);
    expect(push).toHaveBeenCalledWith("/track");
    expect(appleWindow()).toBeUndefined();
    expect(shell.listenerCount("oauth-webview-callback")).toBe(0);
    expect(shell.listenerCount("quenlo://close-requested")).toBe(0);
  });

  it.each([
    ["an error and a code", "error=invalid_scope&code=c", "Apple sign-in error: invalid_scope"],
    ["a cancellation", "error=user_cancelled_authorize", null],
    ["no code", "state=x", "No authorization code received from Apple"],
    ["another state", "code=c&state=ffffffffffffffffffffffffffffffff", "Apple sign-in was answered by something else — please try again"],
  ])("a redirect with %s ends the flow without an exchange", async (_, query, reported) => {
    opensWindow();
    const onError = vi.fn();
    render(<AppleSignInButton onError={onError} />);
    fireEvent.click(button("Sign in with Apple"));
    await settle();
    await redirect(query);
    expect(session.loginWithAppleCode).not.toHaveBeenCalled();
    expect(onError.mock.calls).toEqual(reported ? [[reported]] : []);
    expect(button("Sign in with Apple")).toBeTruthy();
  });

  it("ends silently when the person closes the window", async () => {
    opensWindow();
    const onError = vi.fn();
    render(<AppleSignInButton onError={onError} />);
    fireEvent.click(button("Sign in with Apple"));
    await vi.waitFor(() => expect(shell.listenerCount("quenlo://close-requested")).toBe(1));
    await act(async () => {
      expect(await shell.requestClose("apple-auth")).toBe(true);
    });
    expect(button("Sign in with Apple")).toBeTruthy();
    expect(onError).not.toHaveBeenCalled();
    expect(errors).toEqual([]);
    expect(shell.listenerCount("oauth-webview-callback")).toBe(0);
  });

  it("reports a window that cannot open", async () => {
    shell.handle("open_oauth_webview", () => {
      throw "a window with the label `apple-auth` already exists";
    });
    const onError = vi.fn();
    render(<AppleSignInButton onError={onError} />);
    fireEvent.click(button("Sign in with Apple"));
    await settle();
    await settle();
    expect(onError).toHaveBeenCalledWith("Failed to open Apple auth window: a window with the label `apple-auth` already exists");
    expect(shell.listenerCount("oauth-webview-callback")).toBe(0);
  });

  it("after Cancel, a stale listener never exchanges, and the next flow exchanges its code once", async () => {
    opensWindow();
    render(<AppleSignInButton text="signup" />);
    fireEvent.click(button("Sign up with Apple"));
    await settle();
    const first = stateOf();
    fireEvent.click(button("Cancel"));
    await settle();
    expect(appleWindow()).toBeUndefined();
    fireEvent.click(button("Sign up with Apple"));
    await settle();
    const second = new URL((shell.calls.filter((c) => c.command === "open_oauth_webview")[1].args as { url: string }).url).searchParams.get("state")!;
    expect(second).not.toBe(first);
    await redirect(`code=late&state=${first}`);
    expect(session.loginWithAppleCode).not.toHaveBeenCalled();
    await redirect(`code=apple-2&state=${second}`);
    await redirect(`code=apple-2&state=${second}`);
    expect(session.loginWithAppleCode).toHaveBeenCalledTimes(1);
    expect(session.loginWithAppleCode).toHaveBeenCalledWith("apple-2", settings.webOrigin, settings.appleServicesId);
  });

  it("a flow cancelled while its window is being made closes that window too", async () => {
    // The shell answers once the window exists, which is after the person pressed Cancel.
    const opening = deferred<null>();
    shell.handle("open_oauth_webview", (args) =>
      opening.promise.then(() => {
        shell.windows.set(String(args.label), { visible: true, options: args });
        return null;
      }),
    );
    render(<AppleSignInButton />);
    fireEvent.click(button("Sign in with Apple"));
    await settle();
    fireEvent.click(button("Cancel"));
    await act(async () => opening.resolve(null));
    await settle();
    expect(appleWindow()).toBeUndefined();
  });

  it("logs a redirect that cannot be read without its payload", async () => {
    opensWindow();
    const onError = vi.fn();
    render(<AppleSignInButton onError={onError} />);
    fireEvent.click(button("Sign in with Apple"));
    await settle();
    await act(async () => shell.emit("oauth-webview-callback", "code=secret-code&state=secret-state"));
    expect(onError).toHaveBeenCalledWith("Failed to parse Apple OAuth callback");
    expect(errors).toEqual(["Desktop Apple Sign-In Error: Failed to parse Apple OAuth callback"]);
  });
});

describe("on the guest pages", () => {
  it.each([
    ["signin", "test-client", "live.quenlo.signin", ["Sign in with Google", "Sign in with Apple"]],
    ["signup", "test-client", "live.quenlo.signin", ["Sign up with Google", "Sign up with Apple"]],
    ["signin", "", "live.quenlo.signin", ["Sign in with Apple"]],
    ["signin", "test-client", "", ["Sign in with Google"]],
    ["signup", "", "", []],
  ] as const)("the %s page with Google client %j and Apple services id %j shows %j", (kind, google, apple, labels) => {
    Object.assign(settings, { googleClientId: google, appleServicesId: apple });
    render(<ProviderButtons kind={kind} />);
    expect(screen.queryAllByRole("button").map((b) => b.textContent)).toEqual(labels);
  });
});
