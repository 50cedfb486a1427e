"use client";
// The Google and Apple sign-in buttons of the sign-in and sign-up pages. Each runs its flow while busy and
// reads "Cancel" for the whole time, the exchange with the service included.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { useRouter } from "next/navigation";
import { FaApple } from "react-icons/fa";
import { cn } from "@/foundation/cn";
import { useAuth } from "@/foundation/session/auth";
import { settings } from "@/foundation/settings";
import { Spinner } from "@/foundation/ui/bits";
import { runAppleSignIn, runGoogleSignIn, type CancelFlow, type FlowHandlers } from "./flows";
import { appleConfigured, appleLabel, googleConfigured, googleLabel, signInButtonState, type ButtonView } from "./signInRules";

export interface ProviderButtonProps {
  /** The label's kind: for Google "signin_with", "signup_with", "continue_with" or "signin"; for Apple "signin" or "signup". */
  text?: string;
  onSuccess?: () => void;
  onError?: (message: string) => void;
}

/** Busy state and the running flow of one button; a flow still running when the button goes is cancelled. */
function useFlow(run: (h: FlowHandlers) => CancelFlow, exchange: FlowHandlers["exchange"], props: ProviderButtonProps) {
  const router = useRouter();
  const [busy, setBusy] = useState(false);
  const cancel = useRef<CancelFlow | null>(null);
  const latest = useRef({ exchange, props, router });
  latest.current = { exchange, props, router };
  useEffect(() => () => cancel.current?.(), []);

  const start = () => {
    if (busy) return;
    setBusy(true);
    cancel.current = run({
      exchange: (code, redirectUri) => latest.current.exchange(code, redirectUri),
      succeeded: () => {
        const { props: p, router: r } = latest.current;
        if (p.onSuccess) p.onSuccess();
        else r.push("/track");
      },
      failed: (message) => latest.current.props.onError?.(message),
      ended: () => {
        cancel.current = null;
        setBusy(false);
      },
    });
  };
  const stop = () => cancel.current?.();
  return { busy, start, stop };
}

function GoogleMark() {
  return (
    <svg aria-hidden viewBox="0 0 48 48" className="size-5">
      <path fill="#EA4335" d="M24 9.5c3.54 0 6.71 1.22 9.21 3.6l6.85-6.85C35.9 2.38 30.47 0 24 0 14.62 0 6.51 5.38 2.56 13.22l7.98 6.19C12.43 13.72 17.74 9.5 24 9.5z" />
      <path fill="#4285F4" d="M46.98 24.55c0-1.57-.15-3.09-.38-4.55H24v9.02h12.94c-.58 2.96-2.26 5.48-4.78 7.18l7.73 6c4.51-4.18 7.09-10.36 7.09-17.65z" />
      <path fill="#FBBC05" d="M10.53 28.59c-.48-1.45-.76-2.99-.76-4.59s.27-3.14.76-4.59l-7.98-6.19C.92 16.46 0 20.12 0 24c0 3.88.92 7.54 2.56 10.78l7.97-6.19z" />
      <path fill="#34A853" d="M24 48c6.48 0 11.93-2.13 15.89-5.81l-7.73-6c-2.15 1.45-4.92 2.3-8.16 2.3-6.26 0-11.57-4.22-13.47-9.91l-7.98 6.19C6.51 42.62 14.62 48 24 48z" />
    </svg>
  );
}

/** One full-width provider button: the mark, or a spinner while busy, and the label of its state. */
function ProviderButton({ slot, view, onPress, mark, className }: { slot: string; view: ButtonView; onPress: () => void; mark: ReactNode; className: string }) {
  return (
    <button
      type="button"
      data-slot={slot}
      aria-busy={view.busy || undefined}
      disabled={view.disabled}
      onClick={onPress}
      className={cn(
        "inline-flex h-10 w-full items-center justify-center gap-2 rounded-md text-sm font-medium transition-colors disabled:pointer-events-none disabled:opacity-50",
        className,
      )}
    >
      {view.busy ? <Spinner className="size-5" /> : mark}
      {view.label}
    </button>
  );
}

export function GoogleSignInButton(props: ProviderButtonProps) {
  const { loginWithGoogleCode, isLoading } = useAuth();
  const { busy, start, stop } = useFlow(runGoogleSignIn, loginWithGoogleCode, props);
  const view = signInButtonState(busy, googleLabel(props.text), isLoading);
  return (
    <ProviderButton
      slot="google-sign-in"
      view={view}
      onPress={view.action === "start" ? start : stop}
      mark={<GoogleMark />}
      className="border border-border bg-background shadow-xs hover:bg-muted"
    />
  );
}

export function AppleSignInButton(props: ProviderButtonProps) {
  const { loginWithAppleCode } = useAuth();
  const exchange = (code: string, redirectUri: string) => loginWithAppleCode(code, redirectUri, settings.appleServicesId);
  const { busy, start, stop } = useFlow(runAppleSignIn, exchange, { text: "signin", ...props });
  const view = signInButtonState(busy, appleLabel(props.text ?? "signin"));
  return (
    <ProviderButton
      slot="apple-sign-in"
      view={view}
      onPress={view.action === "start" ? start : stop}
      mark={<FaApple aria-hidden className="size-5" />}
      className="bg-black text-white hover:bg-black/85 dark:bg-white dark:text-black dark:hover:bg-white/85"
    />
  );
}

/** Both buttons of a guest page, each only where the build carries its provider's settings. */
export function ProviderButtons({ kind }: { kind: "signin" | "signup" }) {
  const google = googleConfigured();
  const apple = appleConfigured();
  if (!google && !apple) return null;
  return (
    <div className="mt-6 flex flex-col gap-3">
      {google && <GoogleSignInButton text={kind === "signup" ? "signup_with" : "signin_with"} />}
      {apple && <AppleSignInButton text={kind} />}
    </div>
  );
}
