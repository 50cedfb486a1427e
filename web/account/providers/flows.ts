// The two desktop sign-in flows. Google runs in the default browser and comes back to the shell's
// loopback listener; Apple runs in an in-app window whose redirect the shell reports as an event.
//
// Each start makes a new flow of its provider; a cancel (or a newer start) makes the running one stale.
// A stale flow never exchanges a code, reports nothing, and leaves the shell's listener and the button to
// the newest flow: its late clean-up is skipped, so a quick Cancel-then-retry never closes the new
// listener. Nothing here logs a code, a state, a token or a callback address.
import {
  cancelOAuthWait,
  getWindow,
  listen,
  openOAuthWebview,
  openUrl,
  startOAuthServer,
  waitForOAuthCallback,
  type UnlistenFn,
} from "@/foundation/shell";
import {
  appleAuthorizationUrl,
  appleRedirectPrefix,
  appleRedirectUri,
  codeFromAppleRedirect,
  failureText,
  googleAuthorizationUrl,
  isSignInCancelled,
  randomState,
  stateMismatchText,
} from "./signInRules";

export interface FlowHandlers {
  /** Sends the code to the service through the sign-in session. */
  exchange(code: string, redirectUri: string): Promise<unknown>;
  /** The person is signed in (the success callback, or the move to "/track"). */
  succeeded(): void;
  /** A failure worth telling the person about (the error callback). */
  failed(message: string): void;
  /** The flow is over: the button goes back to idle. */
  ended(): void;
}

/** The running flow's cancel; a no-op once the flow has ended or is no longer the newest. */
export type CancelFlow = () => void;

class Stale extends Error {
  constructor() {
    super("OAuth sign-in was cancelled");
  }
}

/** Tells the person about a failure as the flows do: not at all when they gave up or the browser showed it. */
function report(provider: "Google" | "Apple", error: unknown, failed: (message: string) => void) {
  if (isSignInCancelled(error)) return;
  const text = failureText(error);
  console.error(`Desktop ${provider} Sign-In Error:`, text);
  if (text.includes("OAuth error")) return;
  failed(error instanceof Error && error.message ? error.message : `${provider} sign-in failed`);
}

let newestGoogle = 0;

export function runGoogleSignIn(h: FlowHandlers): CancelFlow {
  const generation = ++newestGoogle;
  const current = () => generation === newestGoogle;
  let running = true;

  void (async () => {
    try {
      const port = await startOAuthServer();
      if (!current()) throw new Stale();
      const redirectUri = `http://localhost:${port}`;
      const state = randomState();
      await openUrl(googleAuthorizationUrl(redirectUri, state));
      // A flow given up while the browser opened must not take the listener of the one after it.
      if (!current()) throw new Stale();
      const answer = await waitForOAuthCallback();
      if (!current()) throw new Stale();
      if (!state || !answer?.state || answer.state !== state) throw new Error(stateMismatchText);
      await h.exchange(answer.code, answer.redirect_uri);
      if (current()) h.succeeded();
    } catch (error) {
      if (current()) report("Google", error, h.failed);
    } finally {
      if (current()) {
        running = false;
        cancelOAuthWait().catch(() => {});
        h.ended();
      }
    }
  })();

  return () => {
    if (!running || !current()) return;
    running = false;
    newestGoogle++;
    cancelOAuthWait().catch(() => {});
    h.ended();
  };
}

export const appleWindowLabel = "apple-auth";
const windowLookTries = 40;
const windowLookPauseMs = 50;
export const closedWindowText = "The sign-in window was closed";

const destroyAppleWindow = () =>
  getWindow(appleWindowLabel)
    .then((w) => w?.destroy())
    .catch(() => {});

let newestApple = 0;
/** States of Apple flows that were given up: a late redirect of their window is no answer to a newer flow. */
const retiredAppleStates = new Set<string>();

function stateOfAddress(payload: unknown): string | null {
  try {
    return typeof payload === "string" ? new URL(payload).searchParams.get("state") : null;
  } catch {
    return null;
  }
}

export function runAppleSignIn(h: FlowHandlers): CancelFlow {
  const generation = ++newestApple;
  const current = () => generation === newestApple;
  let running = true;
  // Ends the wait for the window's redirect; set while the wait runs.
  let endWait: ((outcome: { payload: unknown } | { error: Error }) => void) | null = null;

  const state = randomState();
  void (async () => {
    try {
      const url = appleAuthorizationUrl(state);
      const payload = await waitForRedirect(url, current, (end) => (endWait = end));
      if (!current()) throw new Stale();
      const code = codeFromAppleRedirect(payload, state);
      await h.exchange(code, appleRedirectUri());
      if (current()) h.succeeded();
    } catch (error) {
      if (current()) report("Apple", error, h.failed);
    } finally {
      if (current()) {
        running = false;
        h.ended();
      }
    }
  })();

  return () => {
    if (!running || !current()) return;
    running = false;
    newestApple++;
    retiredAppleStates.add(state);
    void destroyAppleWindow();
    endWait?.({ error: new Stale() });
    h.ended();
  };
}

/**
 * Opens the in-app window and gives the address of its redirect. The event listener is in place before
 * the window opens; the window's close request, when the person closes it, ends the wait.
 */
function waitForRedirect(
  url: string,
  current: () => boolean,
  expose: (end: (outcome: { payload: unknown } | { error: Error }) => void) => void,
): Promise<unknown> {
  return new Promise((resolve, reject) => {
    let settled = false;
    let stopEvent: UnlistenFn | null = null;
    let stopClose: UnlistenFn | null = null;
    const removeListeners = () => {
      stopEvent?.();
      stopClose?.();
      stopEvent = stopClose = null;
    };
    const end = (outcome: { payload: unknown } | { error: Error }) => {
      if (settled) return;
      settled = true;
      removeListeners();
      if ("error" in outcome) reject(outcome.error);
      else resolve(outcome.payload);
    };
    expose(end);

    void (async () => {
      try {
        stopEvent = await listen<unknown>("oauth-webview-callback", (event) => {
          // A stale flow's listener never takes an address, and a late one of a given-up flow is ignored.
          if (!current() || settled) return;
          const answered = stateOfAddress(event.payload);
          if (answered !== null && retiredAppleStates.has(answered)) return;
          void destroyAppleWindow();
          end({ payload: event.payload });
        });
      } catch (error) {
        end({ error: new Error(`Failed to open Apple auth window: ${failureText(error)}`) });
        return;
      }
      if (settled) {
        removeListeners();
        return;
      }
      void watchClose(() => settled, (stop) => {
        if (settled) stop();
        else stopClose = stop;
      }, () => end({ error: new Error(closedWindowText) }));
      try {
        await openOAuthWebview({ url, redirectPrefix: appleRedirectPrefix(), label: appleWindowLabel, title: "Sign in with Apple" });
      } catch (error) {
        end({ error: new Error(`Failed to open Apple auth window: ${failureText(error)}`) });
        return;
      }
      // Given up while the window was being made: it goes too, so it neither lingers nor blocks a retry.
      if (settled && !current()) void destroyAppleWindow();
    })();
  });
}

/** Looks for the window (40 tries, 50 ms apart) and listens for its close request once found. */
async function watchClose(over: () => boolean, keep: (stop: UnlistenFn) => void, closed: () => void) {
  for (let attempt = 0; attempt < windowLookTries && !over(); attempt++) {
    const found = await getWindow(appleWindowLabel).catch(() => null);
    if (found) {
      if (over()) return;
      try {
        keep(await found.onCloseRequested(() => closed()));
      } catch {
        // without a close listener the flow still ends through its redirect or a cancel
      }
      return;
    }
    await new Promise((r) => setTimeout(r, windowLookPauseMs));
  }
}
